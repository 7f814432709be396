// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/iso_date.h"

#include "corvane/strings.h"
#include "msgbase/calendar.h"

namespace movra {

// Splits a moment into calendar fields, local for the day and UTC for the full time, and prints
// them zero-padded. tm_year counts from 1900 and tm_mon from 0, so 126 and 6 give "2026-07".
std::string isoLocalDate(time_t when) {
  const std::tm t = msgbase::localTime(when);
  return corvane::strprintf("%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string isoUtcTime(time_t when) {
  const std::tm t = msgbase::utcTime(when);
  return corvane::strprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1,
                            t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace movra
