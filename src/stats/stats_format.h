// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The forms of `movra stats`: text for a sysop's terminal (80 columns), JSON for other programs
// (docs/status.md describes its fields), and the statistics page of the HTML site.
#ifndef MOVRA_STATS_STATS_FORMAT_H_
#define MOVRA_STATS_STATS_FORMAT_H_

#include <string>

#include "stats/stats_summary.h"

namespace movra {

std::string statsText(const StatsSummary& summary);
std::string statsJson(const StatsSummary& summary);

// A size as a sysop reads it at a glance: "512 B", "12.3 KiB", "1.5 MiB", "2.0 GiB".
std::string shortSize(uint64_t bytes);

}  // namespace movra

#endif  // MOVRA_STATS_STATS_FORMAT_H_
