#include "frame/run_sequence.h"

#include <vector>

#include "hatch/send.h"
#include "toss/toss.h"

namespace movra {

std::span<const CommandEntry> runSequence() {
  // In this order and no other: busy-directory retry (every start), scan, toss, hatch, send,
  // filelist, clean, ffix. Each subsystem adds its entry here when it is built.
  static const std::vector<CommandEntry> entries = {
      {"toss", &CommandLine::doToss, tossInbound},
      {"send", &CommandLine::doSend, sendCommand},
  };
  return entries;
}

void runCommands(std::span<const CommandEntry> entries, RunContext& context) {
  for (const CommandEntry& entry : entries) {
    if (!entry.flag || context.commandLine.*entry.flag) entry.operation(context);
  }
}

}  // namespace movra
