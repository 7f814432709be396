// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Running other programs and waiting for them.
#ifndef MOVRA_OS_PROCESS_H_
#define MOVRA_OS_PROCESS_H_

#include <string>
#include <vector>

#include "msgbase/process.h"

namespace movra {

// Runs `argv[0]`, found through the search path, with `argv` as its arguments and no shell in
// between, in `directory` (ours when empty). The exit code; -1 with `err` when it could not be
// started or did not exit normally.
int runProgram(const std::vector<std::string>& argv, const std::string& directory,
               std::string* err);

// Runs `commandLine` through the system's command interpreter. The exit code, or -1 with `err`.
int runShellCommand(const std::string& commandLine, std::string* err);

// What a command run under a time limit came to.
struct LimitedRun {
  enum class End { kExited, kTimedOut, kNotStarted, kSignalled };
  End end = End::kNotStarted;
  int exitCode = 0;    // when it exited
  std::string output;  // the first bytes of what it wrote to its output and error output
  std::string err;     // why it could not be started, or the signal that ended it
};

// Runs `commandLine` through the system's command interpreter with no input, gathering its
// output; past `timeoutSeconds` it is killed with whatever it started.
LimitedRun runShellCommandLimited(const std::string& commandLine, int timeoutSeconds,
                                  size_t outputBytes);

// Whether the process `pid` has ended: no process has that id now.
using msgbase::processEnded;

// `text` quoted for the command interpreter so that none of its characters has a meaning.
std::string shellQuote(const std::string& text);

}  // namespace movra

#endif  // MOVRA_OS_PROCESS_H_
