// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// movra: the ticker of a FidoNet-technology node.
#include <cstdio>

#include "frame/command_line_parser.h"
#include "frame/commands.h"
#include "frame/libraries.h"
#include "frame/run_sequence.h"
#include "frame/startup.h"
#include "frame/version.h"
#include "os/codepage.h"
#include "run/stats_record.h"
#include "stats/stats_command.h"
#include "status/status.h"

int main(int argc, char** argv) {
  using namespace movra;
  const std::string versionString = makeVersionString();
  bool quiet = false;
  // The JSON of "status --json" is all a monitor reads: no banner before it.
  for (int i = 1; i < argc; ++i) {
    quiet = quiet || std::string_view(argv[i]) == "-q" || std::string_view(argv[i]) == "--json";
  }
  if (!quiet) std::printf("%s\n", versionString.c_str());
  std::fflush(stdout);

  CommandLine commandLine;
  if (!parseCommandLine(argc, argv, commands(), &commandLine, stdout, stderr)) return kExitUsage;
  if (commandLine.showHelp || commandLine.showVersion) {
    // Asked for by name, the banner shows even with -q.
    if (quiet) std::printf("%s\n", versionString.c_str());
    if (commandLine.showHelp) std::fputs(usageText(commands()).c_str(), stdout);
    return kExitOk;
  }

  if (commandLine.doStatus) {
    // Read only, beside whatever runs: no lock, no log, no busy-directory retry.
    corvane::Config& config = readConfiguration();
    fillDefaults(config);
    showStatus(config, commandLine, stdout);
    return kExitOk;
  }

  if (commandLine.doStats) {
    // Read only too; the record's lines are appended whole, so it is read beside a toss.
    corvane::Config& config = readConfiguration();
    fillDefaults(config);
    return showStats(config, commandLine, stdout, stderr) ? kExitOk : kExitUsage;
  }

  corvane::Config& config = startup(commandLine, versionString);
  if (!openLibraries(config)) exit_movra("MsgApiOpen Error");
  setFileApisToOem();
  RunContext context{config, commandLine, versionString};
  context.reportTemplates = &runState().reportTemplates;
  context.stats.start(statsRecordPath(config), config.statsDays);
  Delivery delivery{context};
  RunParts run{context, delivery};
  runCommands(runSequence(commands()), run);
  context.stats.write();  // lines of work whose record stays: a later run looks for them
  reportFailures(run);
  shutdown();
  if (failureCount(run) > 0) return kExitUnfinished;
  return run.toss.waitingForSpace > 0 ? kExitShortOfSpace : kExitOk;
}
