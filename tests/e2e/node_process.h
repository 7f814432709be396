// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Starting, stopping and waiting for the movra binary from the tests; the platform's
// tests/e2e/node_process-<platform>.cc holds it.
#ifndef MOVRA_TESTS_E2E_NODE_PROCESS_H_
#define MOVRA_TESTS_E2E_NODE_PROCESS_H_

#include <chrono>
#include <string>
#include <vector>

namespace movra_test {

// Starts `binary` with `args` in `directory`, CORVANE_CONFIG set to `config`, its standard
// output and error written to `outPath` and `errPath`. Its process id, or -1.
int startProgram(const std::string& binary, const std::vector<std::string>& args,
                 const std::string& directory, const std::string& config,
                 const std::string& outPath, const std::string& errPath);
// Waits for a started program, at most `limit`; its exit code (on POSIX 128 + signal when
// killed), or kStillRunning when it has not ended by then.
constexpr int kStillRunning = -3;
int waitProgram(int pid, std::chrono::milliseconds limit);
// Ends a started program at once, as a crash or a power cut would.
void killProgram(int pid);

// What the program wrote to the console, as the tests compare it: on Windows the C runtime
// ends console lines with CR LF, which becomes LF here.
std::string consoleText(const std::string& written);

// The platform suffix of the version text the binary prints.
extern const char* const kPlatformSuffix;

}  // namespace movra_test

#endif  // MOVRA_TESTS_E2E_NODE_PROCESS_H_
