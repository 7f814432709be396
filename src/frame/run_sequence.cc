#include "frame/run_sequence.h"

#include <vector>

#include "filefix/scan.h"
#include "filelist/filelist.h"
#include "hatch/hatch.h"
#include "hatch/send.h"
#include "toss/busy_retry.h"
#include "toss/clean.h"
#include "toss/retoss.h"
#include "toss/toss.h"

namespace movra {

std::span<const CommandEntry> runSequence() {
  // In this order and no other: busy-directory retry (every start), scan, toss, hatch, send,
  // filelist, clean, ffix. Each subsystem adds its entry here when it is built. The rejected
  // TICs retoss puts back (after the robot may have added subscriptions) wait for the toss.
  static const std::vector<CommandEntry> entries = {
      {"retry", nullptr, retryBusyTics},
      {"scan", &CommandLine::doScan, scanCommand},
      {"retoss", &CommandLine::doRetoss, putBackRejectedTics},
      {"toss", &CommandLine::doToss, tossInbound},
      {"hatch", &CommandLine::doHatch, hatchToArea},
      {"send", &CommandLine::doSend, sendCommand},
      {"filelist", &CommandLine::doFilelist, writeFilelist},
      {"clean", &CommandLine::doClean, cleanPassthroughDir},
      {"ffix", &CommandLine::doFfix, ffixCommand},
  };
  return entries;
}

void runCommands(std::span<const CommandEntry> entries, RunContext& context) {
  for (const CommandEntry& entry : entries) {
    if (!entry.flag || context.commandLine.*entry.flag) entry.operation(context);
  }
}

}  // namespace movra
