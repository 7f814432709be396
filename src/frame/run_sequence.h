// The run sequence: the commands in the one order they always run in. Each command's entry
// names the command-line flag that asks for it and the operation that carries it out.
#ifndef MOVRA_FRAME_RUN_SEQUENCE_H_
#define MOVRA_FRAME_RUN_SEQUENCE_H_

#include <span>

#include "run/command_line.h"
#include "run/context.h"

namespace movra {

using Operation = void (*)(RunContext& context);

struct CommandEntry {
  const char* name;
  bool CommandLine::*flag;  // null: runs on every start
  Operation operation;
};

// The program's commands, in their order.
std::span<const CommandEntry> runSequence();

// Runs, in table order, the entries whose flag is set (or that have none), each once.
void runCommands(std::span<const CommandEntry> entries, RunContext& context);

// The failures that left work undone in this run (a busy link is none).
int failureCount(const RunContext& context);
// Logs at level '9' that the run leaves work undone, when a failure did.
void reportFailures(const RunContext& context);

}  // namespace movra

#endif  // MOVRA_FRAME_RUN_SEQUENCE_H_
