// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/run_sequence.h"

#include <algorithm>

#include "corvane/log.h"
#include "frame/startup.h"
#include "run/durable_commit.h"

namespace movra {

std::vector<const Command*> runSequence(std::span<const Command> table) {
  std::vector<const Command*> steps;
  for (const Command& command : table) {
    if (command.operation && command.runPlace > 0) steps.push_back(&command);
  }
  std::ranges::sort(steps, {}, &Command::runPlace);
  return steps;
}

void runCommands(std::span<const Command* const> sequence, RunParts& run) {
  RunContext& context = run.context;
  for (const Command* step : sequence) {
    if (!step->asked || context.commandLine.*step->asked) step->operation(run);
    // The outbound cannot take files: what the command did is kept, the run ends here.
    if (run.delivery.outboundError) {
      settleDoneFiles(context, "this run");
      exit_movra("cannot create *.bsy file!");
    }
  }
  // What a command finished (a hatch, a send) goes once it is durable.
  settleDoneFiles(context, "this run");
}

int failureCount(const RunParts& run) {
  return run.context.failures + static_cast<int>(run.delivery.unfinishedWork.size());
}

void reportFailures(const RunParts& run) {
  if (failureCount(run) == 0) return;
  corvane::w_log('9', "Work left undone after %d failure(s); a later run takes it up again",
                 failureCount(run));
}

}  // namespace movra
