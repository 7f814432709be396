// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The stats command: the sums of the statistics record, read without taking the lock or writing
// anything, so that it may run beside a toss.
#ifndef MOVRA_STATS_STATS_COMMAND_H_
#define MOVRA_STATS_STATS_COMMAND_H_

#include <cstdio>

#include "corvane/config.h"
#include "run/command_line.h"

namespace movra {

// The days summed when the command line names none.
constexpr int kDefaultStatsDays = 30;

// Writes the text form (or with `statsJson` the JSON form) to `out`; true. False when the
// record cannot be read, said on `err`.
bool showStats(const corvane::Config& config, const CommandLine& commandLine, std::FILE* out,
               std::FILE* err);

}  // namespace movra

#endif  // MOVRA_STATS_STATS_COMMAND_H_
