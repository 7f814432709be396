// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The run sequence: the commands that are steps of the run, in the one order they always run
// in (their places in the command table, frame/commands.h).
#ifndef MOVRA_FRAME_RUN_SEQUENCE_H_
#define MOVRA_FRAME_RUN_SEQUENCE_H_

#include <span>
#include <vector>

#include "frame/commands.h"

namespace movra {

// The rows of `table` that are steps of the run, by their run places.
std::vector<const Command*> runSequence(std::span<const Command> table);

// Runs the steps in their order, each once: those of every run and those asked for.
void runCommands(std::span<const Command* const> sequence, RunParts& run);

// The failures that left work undone in this run (a busy link is none).
int failureCount(const RunParts& run);
// Logs at level '9' that the run leaves work undone, when a failure did.
void reportFailures(const RunParts& run);

}  // namespace movra

#endif  // MOVRA_FRAME_RUN_SEQUENCE_H_
