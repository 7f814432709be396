// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The record of the last toss: when it ran and what it counted, kept in a small text file of
// movra's own (lasttoss.mvr beside the busy directory) for `movra status`. One "name value" line
// per field of TossCounts, replaced whole at the end of every toss.
#ifndef MOVRA_INTAKE_LAST_TOSS_H_
#define MOVRA_INTAKE_LAST_TOSS_H_

#include <string>

#include "corvane/config.h"
#include "run/toss_counts.h"

namespace movra {

std::string lastTossPath(const corvane::Config& config);

// 0, or -1 with `err`.
int writeLastToss(const std::string& path, const TossCounts& counts, std::string* err);

// False when there is no record or it cannot be read; lines it does not know are skipped.
bool readLastToss(const std::string& path, TossCounts* counts);

}  // namespace movra

#endif  // MOVRA_INTAKE_LAST_TOSS_H_
