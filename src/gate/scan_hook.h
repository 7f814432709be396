// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The scan command: a gate (a virus scanner, say) that sees each received file after its checks
// and before it is placed, and the quarantine where the files it refuses go with their TIC files.
#ifndef MOVRA_GATE_SCAN_HOOK_H_
#define MOVRA_GATE_SCAN_HOOK_H_

#include <string>

#include "corvane/config.h"

namespace movra {

// The exit code by which the command refuses a file (clamdscan's "virus found").
constexpr int kScanRefused = 1;

struct ScanOutcome {
  enum class Verdict { kClean, kRefused, kFailed };
  Verdict verdict = Verdict::kClean;
  std::string command;  // the command line that ran
  int exitCode = 0;
  std::string output;  // its first lines
  std::string why;     // kFailed: what went wrong, for the log
};

// The scan command for the files of `area`: its own, the global one, or empty when its files
// are not scanned.
const std::string& scanCommandFor(const corvane::Config& config, const corvane::FileArea& area);

// Runs `command` on the file at `path` (added as one quoted argument) within scanTimeout.
ScanOutcome scanFile(const corvane::Config& config, const std::string& command,
                     const std::string& path);

// Moves the refused file and its TIC file into the quarantine directory (quarantineDir, or
// "quarantine" in the TIC file's directory), with a side file "<TIC name>.scan" that says why.
// The side file is written first and names where both came from, so that a run stopped between
// the moves is finished by finishQuarantines. The directory they went to, or empty with `err`
// (nothing moved, or the side file says what is left to move).
std::string quarantine(const corvane::Config& config, const std::string& ticPath,
                       const std::string& filePath, const ScanOutcome& outcome, std::string* err);

// Finishes the moves into the quarantine directory serving the inbound `inboundDir` that a
// stopped run left half done: a TIC file or file still in the inbound whose side file is in
// quarantine follows it. Logged at '9' when a move fails.
void finishQuarantines(const corvane::Config& config, const std::string& inboundDir);

// The quarantine directory serving `inboundDir`.
std::string quarantineDirectory(const corvane::Config& config, const std::string& inboundDir);

}  // namespace movra

#endif  // MOVRA_GATE_SCAN_HOOK_H_
