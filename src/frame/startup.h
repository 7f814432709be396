// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Start-up (configuration, lock file, log, checks), shutdown and the fatal exit.
#ifndef MOVRA_FRAME_STARTUP_H_
#define MOVRA_FRAME_STARTUP_H_

#include <memory>
#include <string>

#include "announce/report_templates.h"
#include "corvane/config.h"
#include "run/command_line.h"

namespace movra {

// Exit codes of the program.
enum ExitCode {
  kExitOk = 0,
  kExitUsage = 1,          // command-line or configuration error
  kExitFatal = 70,         // exit_movra
  kExitUnfinished = 71,    // a failure left work undone (logged at level '9')
  kExitShortOfSpace = 72,  // TIC files wait for free space (minFreeSpace)
  kExitLockCreate = 73,    // the lock file cannot be opened or created
  kExitLockWrite = 74,     // the advisory lock file cannot be written
  kExitLockBusy = 75,      // another process holds the advisory lock
};

// What start-up holds for the rest of the run; the fatal exit releases it. Process-wide (the
// fatal exit may come from anywhere) and not thread-safe.
struct RunState {
  std::unique_ptr<corvane::Config> config;
  // The configuration of a run that ended normally, left for the end of the process: a big
  // hub's is millions of small records, and freeing them one by one would cost a fifth of the
  // run for memory the system takes back at once. Held here, it stays reachable for leak
  // checkers.
  const corvane::Config* configLeftToExit = nullptr;
  int lockFd = -1;
  std::string lockPath;  // kept apart: the fatal exit needs it after the configuration is gone
  ReportTemplates reportTemplates;  // read with the configuration
};

RunState& runState();

// Reads the configuration (and nothing else: no lock, no log); on a missing or faulty file it
// reports and ends the process with kExitUsage.
corvane::Config& readConfiguration();

// Reads the configuration and the report templates it names, takes the lock file, opens the log and
// checks the configuration. Returns only when all of it is in place; otherwise reports and ends the
// process.
corvane::Config& startup(const CommandLine& commandLine, const std::string& versionString);

// Checks what every command needs of the configuration, logging each problem at level '9' and
// showing it on standard error when the log does not.
// True when the configuration passes.
bool checkConfig(const corvane::Config& config);
// Checks that the directories the commands of `commandLine` need and movra never makes exist:
// the log's and the outbound for every command, the inbounds for toss and retoss. Each one
// configured that does not exist or is no directory is refused as checkConfig refuses, naming
// the setting's file and line and the path. The state directory, movra's own, is made when
// missing; one that cannot be made is refused the same way. True when all of them are there.
bool checkDirectories(const corvane::Config& config, const CommandLine& commandLine);
// Logs at level '9', once each, the configured area and passthrough directories that do not
// exist (movra makes them when it puts a file there).
void logMissingDirectories(const corvane::Config& config);
// Fills the defaults that start-up supplies (busyDir, ticOutDir, dupeBase, msgIdFile).
void fillDefaults(corvane::Config& config);

// Ends the run normally: logs "End", closes the log, removes the lock file. The configuration
// stays in memory until the process ends.
void shutdown();

// The fatal exit: logs the message, prints it on standard error (unless logEchoToScreen says the
// log shows errors there), releases what start-up took, and exits with code 70.
[[noreturn]] void exit_movra(const std::string& message);

}  // namespace movra

#endif  // MOVRA_FRAME_STARTUP_H_
