// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The sums of the statistics record (run/stats_record.h) over the last days: files and bytes in
// and out per area, per link, per day and per ISO week. Days are UTC days, the record's time.
#ifndef MOVRA_STATS_STATS_SUMMARY_H_
#define MOVRA_STATS_STATS_SUMMARY_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace movra {

struct StatsTotals {
  uint64_t filesIn = 0, bytesIn = 0;    // tossed into the area, or hatched
  uint64_t filesOut = 0, bytesOut = 0;  // forwarded, sent or passed on to a link

  StatsTotals& operator+=(const StatsTotals& other);
};

// Totals by name, looked up by a view of it.
using StatsTable = std::map<std::string, StatsTotals, std::less<>>;

struct StatsSummary {
  int days = 0;
  std::string firstDay, lastDay;  // "YYYY-MM-DD", the days summed
  StatsTotals total;
  StatsTable areas;  // by tag; "" for a file passed on without an area
  StatsTable links;  // by address; "" for a hatch
  // Every day of the span, oldest first, and every ISO week ("2027-W01") it touches.
  std::vector<std::pair<std::string, StatsTotals>> perDay;
  std::vector<std::pair<std::string, StatsTotals>> perWeek;
  uint64_t skipped = 0;  // lines that are not lines of the record (cut short, damaged)
  uint64_t lines = 0;    // lines read, in the span or not
};

// Sums the record at `path` over the `days` days up to the one of `now` (seconds since 1970). A
// missing record sums to nothing. False with `err` when it cannot be read.
bool summarizeStats(const std::string& path, int days, int64_t now, StatsSummary* summary,
                    std::string* err);

}  // namespace movra

#endif  // MOVRA_STATS_STATS_SUMMARY_H_
