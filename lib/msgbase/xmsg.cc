// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/xmsg.h"

#include <cstdio>
#include <cstring>

#include "msgbase/bytes.h"
#include "msgbase/calendar.h"

namespace msgbase {
namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void putAddr(std::string& b, size_t at, const NetAddr& a) {
  putU16(b, at, a.zone);
  putU16(b, at + 2, a.net);
  putU16(b, at + 4, a.node);
  putU16(b, at + 6, a.point);
}

NetAddr getAddr(std::string_view b, size_t at) {
  return {getU16(b, at), getU16(b, at + 2), getU16(b, at + 4), getU16(b, at + 6)};
}

int monthIndex(std::string_view name) {
  for (int i = 0; i < 12; ++i) {
    if (name.size() == 3 && strncasecmp(name.data(), kMonths[i], 3) == 0) return i;
  }
  return -1;
}

}  // namespace

std::string serializeXmsg(const XMSG& h) {
  std::string b(kXmsgSize, '\0');
  putU32(b, 0, h.attr);
  putFixedString(b, 4, kNameSize, h.from);
  putFixedString(b, 40, kNameSize, h.to);
  putFixedString(b, 76, kSubjectSize, h.subj);
  putAddr(b, 148, h.orig);
  putAddr(b, 156, h.dest);
  putU16(b, 164, h.dateWritten.date);
  putU16(b, 166, h.dateWritten.time);
  putU16(b, 168, h.dateArrived.date);
  putU16(b, 170, h.dateArrived.time);
  putU16(b, 172, static_cast<uint16_t>(h.utcOffset));
  putU32(b, 174, h.replyTo);
  // Nine replies of four bytes fill 178 to 213, right up to umsgid at 214.
  for (size_t i = 0; i < h.replies.size(); ++i) putU32(b, 178 + 4 * i, h.replies[i]);
  putU32(b, 214, h.umsgid);
  putFixedString(b, 218, kDateSize, h.ftscDate);
  return b;
}

XMSG parseXmsg(std::string_view b) {
  XMSG h;
  h.attr = getU32(b, 0);
  h.from = getFixedString(b, 4, kNameSize);
  h.to = getFixedString(b, 40, kNameSize);
  h.subj = getFixedString(b, 76, kSubjectSize);
  h.orig = getAddr(b, 148);
  h.dest = getAddr(b, 156);
  h.dateWritten = {getU16(b, 164), getU16(b, 166)};
  h.dateArrived = {getU16(b, 168), getU16(b, 170)};
  h.utcOffset = static_cast<int16_t>(getU16(b, 172));
  h.replyTo = getU32(b, 174);
  for (size_t i = 0; i < h.replies.size(); ++i) h.replies[i] = getU32(b, 178 + 4 * i);
  h.umsgid = getU32(b, 214);
  h.ftscDate = getFixedString(b, 218, kDateSize);
  return h;
}

std::string formatFtsDate(const std::tm& t) {
  char text[32];
  // A month out of range prints as Jan, which keeps the table index valid.
  int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
  std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", t.tm_mday % 100, kMonths[month],
                t.tm_year % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  return text;
}

std::optional<std::tm> parseFtsDate(std::string_view text) {
  // sscanf needs a closing NUL, which a string_view does not promise.
  std::string copy(text.substr(0, kDateSize));
  std::tm t{};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char month[4] = {0};
  char weekday[4] = {0};
  // Five fields are enough, so a time without seconds leaves them at 0.
  bool ok = std::sscanf(copy.c_str(), "%d %3s %d %d:%d:%d", &day, month, &year, &hour, &minute,
                        &second) >= 5;
  if (!ok) {
    second = 0;
    // A leading weekday stops the first pattern at its %d, so "Tue 22 Dec 26 01:54" is read here.
    ok = std::sscanf(copy.c_str(), "%3s %d %3s %d %d:%d", weekday, &day, month, &year, &hour,
                     &minute) == 6;
  }
  int m = monthIndex(month);
  if (!ok || m < 0 || day < 1 || day > 31 || year < 0 || year > 99 || hour > 23 || minute > 59 ||
      second > 59 || hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  t.tm_mday = day;
  t.tm_mon = m;
  // Two-digit years turn at 80: 26 becomes 126 (2026), 85 stays 85 (1985).
  t.tm_year = year < 80 ? year + 100 : year;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

DosStamp toDosStamp(const std::tm& t) {
  // The year has seven bits counted from 1980, so dates outside 1980 to 2107 are clamped.
  int year = t.tm_year + 1900 - 1980;
  if (year < 0) year = 0;
  if (year > 127) year = 127;
  DosStamp s;
  // For 22 Dec 2026: 22 + (12 << 5) + (46 << 9) = 23958.
  s.date = static_cast<uint16_t>((t.tm_mday & 0x1f) | ((t.tm_mon + 1) & 0x0f) << 5 | year << 9);
  // Seconds are stored halved, so 35 comes back as 34.
  s.time = static_cast<uint16_t>(((t.tm_sec / 2) & 0x1f) | (t.tm_min & 0x3f) << 5 |
                                 (t.tm_hour & 0x1f) << 11);
  return s;
}

std::tm fromDosStamp(DosStamp s) {
  std::tm t{};
  t.tm_mday = s.date & 0x1f;
  // An all-zero stamp gives month -1 and day 0, so callers must not take the result for a real
  // date.
  t.tm_mon = ((s.date >> 5) & 0x0f) - 1;
  t.tm_year = (s.date >> 9) + 80;
  t.tm_sec = (s.time & 0x1f) * 2;
  t.tm_min = (s.time >> 5) & 0x3f;
  t.tm_hour = (s.time >> 11) & 0x1f;
  return t;
}

uint32_t toUnixStamp(const std::tm& time) {
  time_t seconds = utcSeconds(time);
  // Times before 1970 become 0 instead of wrapping to a large unsigned value.
  return seconds < 0 ? 0 : static_cast<uint32_t>(seconds);
}

std::tm fromUnixStamp(uint32_t seconds) {
  return utcTime(seconds);
}

}  // namespace msgbase
