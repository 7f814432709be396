// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/strings.h"
#include "stats/stats_format.h"

namespace movra {
namespace {

using corvane::strprintf;

// Lays the sums out as text tables under one row format, which headings and rows share so that
// their columns line up. A row is 24 + 8 + 11 + 9 + 11 characters and 4 spaces, 67 in all; a name
// longer than 24 is not cut but pushes its row to the right.
constexpr char kRowFormat[] = "%-24s %8s %11s %9s %11s\n";

std::string row(const std::string& name, const StatsTotals& t) {
  return strprintf(kRowFormat, name.c_str(), std::to_string(t.filesIn).c_str(),
                   shortSize(t.bytesIn).c_str(), std::to_string(t.filesOut).c_str(),
                   shortSize(t.bytesOut).c_str());
}

std::string heading(const char* what) {
  return "\n" + strprintf(kRowFormat, what, "Files in", "Bytes in", "Files out", "Bytes out");
}

std::string table(const char* what, const StatsTable& rows, const char* unnamed) {
  std::string text = heading(what);
  for (const auto& [name, totals] : rows) text += row(name.empty() ? unnamed : name, totals);
  if (rows.empty()) text += "(none)\n";
  return text;
}

}  // namespace

std::string shortSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // Stops at the last unit, so that `unit` stays a valid index; 2048 TiB is shown as "2048.0 TiB".
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  return strprintf("%.1f %s", value, kUnits[unit]);
}

std::string statsText(const StatsSummary& s) {
  std::string text = strprintf("Statistics of %d day(s), %s to %s (UTC)\n", s.days,
                               s.firstDay.c_str(), s.lastDay.c_str());
  text += heading("Total") + row("all files", s.total);
  text += table("Area", s.areas, "(passed on, no area)");
  text += table("Link", s.links, "(hatched here)");
  // Days and weeks are vectors in order of time, not a StatsTable, so their rows are added here
  // instead of by table().
  text += heading("Day");
  for (const auto& [day, totals] : s.perDay) text += row(day, totals);
  text += heading("Week");
  for (const auto& [week, totals] : s.perWeek) text += row(week, totals);
  if (s.skipped > 0) {
    text += strprintf("\n%llu unreadable line(s) of the record skipped\n",
                      static_cast<unsigned long long>(s.skipped));
  }
  return text;
}

}  // namespace movra
