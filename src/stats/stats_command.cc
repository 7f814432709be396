// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "stats/stats_command.h"

#include <ctime>

#include "run/stats_record.h"
#include "stats/stats_format.h"
#include "stats/stats_summary.h"

namespace movra {

// Turns the command line into one report: summarizeStats sums the record up to the current time,
// and statsJson or statsText forms the whole text before one write to `out`. A statsDays of zero
// or less becomes kDefaultStatsDays, so the span summed has at least one day.
bool showStats(const corvane::Config& config, const CommandLine& commandLine, std::FILE* out,
               std::FILE* err) {
  const int days = commandLine.statsDays > 0 ? commandLine.statsDays : kDefaultStatsDays;
  StatsSummary summary;
  std::string why;
  if (!summarizeStats(statsRecordPath(config), days, static_cast<int64_t>(std::time(nullptr)),
                      &summary, &why)) {
    std::fprintf(err, "Cannot read the statistics record: %s\n", why.c_str());
    return false;
  }
  const std::string text = commandLine.statsJson ? statsJson(summary) : statsText(summary);
  std::fwrite(text.data(), 1, text.size(), out);
  return true;
}

}  // namespace movra
