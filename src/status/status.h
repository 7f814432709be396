// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The status command: what waits per link and inbound, and what the last toss did, read without
// taking the lock or writing anything, so that it may run beside a toss.
#ifndef MOVRA_STATUS_STATUS_H_
#define MOVRA_STATUS_STATUS_H_

#include <cstdio>

#include "corvane/config.h"
#include "run/command_line.h"

namespace movra {

// Writes the text form (or with `statusJson` the JSON form) to `out`.
void showStatus(corvane::Config& config, const CommandLine& commandLine, std::FILE* out);

}  // namespace movra

#endif  // MOVRA_STATUS_STATUS_H_
