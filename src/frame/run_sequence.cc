#include "frame/run_sequence.h"

#include <vector>

#include "corvane/log.h"
#include "filefix/scan.h"
#include "filelist/filelist.h"
#include "frame/startup.h"
#include "hatch/hatch.h"
#include "hatch/send.h"
#include "run/durable_commit.h"
#include "toss/busy_retry.h"
#include "toss/clean.h"
#include "toss/recover.h"
#include "toss/retoss.h"
#include "toss/toss.h"

namespace movra {

std::span<const CommandEntry> runSequence() {
  // In this order and no other: the work interrupted runs left and the busy-directory retry
  // (every start), scan, retoss, toss, hatch, send, filelist, clean, ffix. Each subsystem adds
  // its entry here when it is built. The rejected TICs retoss puts back (after the robot may
  // have added subscriptions) wait for the toss.
  static const std::vector<CommandEntry> entries = {
      {"recover", nullptr, finishInterruptedWork},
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
    // The outbound cannot take files: what the command did is kept, the run ends here.
    if (context.outboundError) {
      settleDoneFiles(context, "this run");
      exit_movra("cannot create *.bsy file!");
    }
  }
  // What a command finished (a hatch, a send) goes once it is durable.
  settleDoneFiles(context, "this run");
}

int failureCount(const RunContext& context) {
  return context.failures + static_cast<int>(context.unfinishedWork.size());
}

void reportFailures(const RunContext& context) {
  if (failureCount(context) == 0) return;
  corvane::w_log('9', "Work left undone after %d failure(s); a later run takes it up again",
                 failureCount(context));
}

}  // namespace movra
