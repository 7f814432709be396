// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "stats/stats_summary.h"

#include <chrono>
#include <cstdio>

#include "run/stats_record.h"

namespace movra {
namespace {

// Reads the record once and adds each line of the span to its day, its area, its link and the
// total. Days are handled as whole numbers counted from 1970-01-01, so a line finds its day by a
// division and a subtraction. Once all lines are read, a walk over the days from the oldest fills
// perDay and gathers the same totals into ISO weeks.
constexpr int64_t kDay = 86400;

std::chrono::sys_days dayOf(int64_t number) {
  return std::chrono::sys_days(std::chrono::days(number));
}

std::string dateText(int64_t day) {
  const std::chrono::year_month_day date(dayOf(day));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// The ISO week of a day: its year is that of the week's Thursday.
std::string weekText(int64_t day) {
  using namespace std::chrono;
  const sys_days date = dayOf(day);
  const int fromMonday = static_cast<int>(weekday(date).iso_encoding()) - 1;
  // Sunday 2027-01-03 is 6 days from its Monday, so its Thursday is 2026-12-31. That is 364 days
  // after January 1st, and 364 / 7 + 1 gives "2026-W53".
  const sys_days thursday = date - days(fromMonday) + days(3);
  const year weekYear = year_month_day(thursday).year();
  const int week = static_cast<int>((thursday - sys_days(weekYear / January / 1)).count() / 7) + 1;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-W%02d", static_cast<int>(weekYear), week);
  return text;
}

}  // namespace

StatsTotals& StatsTotals::operator+=(const StatsTotals& other) {
  filesIn += other.filesIn;
  bytesIn += other.bytesIn;
  filesOut += other.filesOut;
  bytesOut += other.bytesOut;
  return *this;
}

namespace {

void add(StatsTotals& totals, const StatsEntry& entry) {
  if (isInbound(entry.kind)) {
    ++totals.filesIn;
    totals.bytesIn += entry.bytes;
  } else {
    ++totals.filesOut;
    totals.bytesOut += entry.bytes;
  }
}

// Looks `key` up without making a string for every line: the record names few areas and links,
// again and again.
StatsTotals& totalsOf(StatsTable& totals, std::string_view key) {
  auto it = totals.find(key);
  if (it == totals.end()) it = totals.emplace(std::string(key), StatsTotals()).first;
  return it->second;
}

}  // namespace

bool summarizeStats(const std::string& path, int days, int64_t now, StatsSummary* summary,
                    std::string* err) {
  *summary = StatsSummary();
  summary->days = days;
  const int64_t lastDay = now / kDay;
  // The span includes the day of `now`, hence the 1: 7 days up to 2027-01-03 start on 2026-12-28.
  const int64_t firstDay = lastDay - days + 1;
  summary->firstDay = dateText(firstDay);
  summary->lastDay = dateText(lastDay);
  // One slot per day, the oldest at index 0, so days without lines still appear with zeros. `days`
  // must not be negative, as the cast would make it a huge size.
  std::vector<StatsTotals> perDay(static_cast<size_t>(days));
  bool read = readStatsLines(
      path,
      [&](std::string_view line) {
        ++summary->lines;
        StatsEntry entry;
        if (!parseStatsLine(line, &entry)) {
          ++summary->skipped;
          return;
        }
        const int64_t day = entry.time / kDay;
        // Keeps the index into perDay within its range. A line outside the span, later days
        // included, is left out of the sums but does not count as skipped.
        if (day < firstDay || day > lastDay) return;
        add(perDay[static_cast<size_t>(day - firstDay)], entry);
        add(totalsOf(summary->areas, entry.area), entry);
        add(totalsOf(summary->links, entry.link), entry);
        add(summary->total, entry);
      },
      err, &summary->skipped);
  if (!read) return false;
  for (int64_t day = firstDay; day <= lastDay; ++day) {
    const StatsTotals& totals = perDay[static_cast<size_t>(day - firstDay)];
    summary->perDay.emplace_back(dateText(day), totals);
    const std::string week = weekText(day);
    // The days come in order, so those of one week follow each other and comparing with the last
    // entry is enough. A week at either end holds only its days within the span.
    if (summary->perWeek.empty() || summary->perWeek.back().first != week) {
      summary->perWeek.emplace_back(week, StatsTotals());
    }
    summary->perWeek.back().second += totals;
  }
  return true;
}

}  // namespace movra
