// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "gate/scan_hook.h"

#include <filesystem>
#include <vector>

#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/own_directory.h"
#include "corvane/paths.h"
#include "corvane/text_lines.h"
#include "os/process.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using corvane::w_log;

// Runs the configured command on a received file, turns the way it ended into a verdict, and moves
// a refused file with its TIC file into quarantine. The side file is the journal that quarantine
// and finishQuarantines share: the first writes the source and target paths under fixed line
// prefixes before it moves anything, the second reads them back by the same prefixes and completes
// a pair of which one target exists. A changed prefix would therefore leave side files already on
// disk unread.
constexpr size_t kOutputBytes = 8192;
constexpr size_t kOutputLines = 20;

// The side file's lines that say where a TIC file and its file came from and went to.
const char kTicFrom[] = "TIC file: ";
const char kTicTo[] = "TIC file quarantined as: ";
const char kFileFrom[] = "File: ";
const char kFileTo[] = "File quarantined as: ";

// Each kept line ends in a newline, the last one too; of 25 lines the first 20 stay.
std::string firstLines(const std::string& output) {
  std::string text;
  std::vector<std::string> lines = corvane::textLines(output);
  for (size_t i = 0; i < lines.size() && i < kOutputLines; ++i) text += lines[i] + "\n";
  return text;
}

std::string failure(const LimitedRun& run, const corvane::Config& config) {
  switch (run.end) {
    case LimitedRun::End::kExited:
      return "the scan command ended with exit code " + std::to_string(run.exitCode);
    case LimitedRun::End::kTimedOut:
      return "the scan command took longer than " + std::to_string(config.scanTimeout) + " seconds";
    case LimitedRun::End::kNotStarted:
      return "the scan command cannot be started: " + run.err;
    case LimitedRun::End::kSignalled:
      break;
  }
  // Reached for kSignalled, where run.err completes the sentence.
  return "the scan command was " + run.err;
}

// symlink_status does not follow links, so a dangling link still counts as a name that is taken.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// A suffix that makes the names of both files and the side file new in `dir`.
bool freeNames(const std::string& dir, const std::string& tic, const std::string& file,
               std::string* suffix) {
  // One suffix serves all three names, so that the set stays recognizable: none first, then .1 up
  // to .999. If a.zip is taken in the directory, x.tic goes in as x.tic.1 beside a.zip.1 and
  // x.tic.1.scan.
  for (int n = 0; n < 1000; ++n) {
    *suffix = n == 0 ? "" : "." + std::to_string(n);
    if (!exists(dir + tic + *suffix) && !exists(dir + file + *suffix) &&
        !exists(dir + tic + *suffix + ".scan")) {
      return true;
    }
  }
  return false;
}

// The key must start the line, which keeps "File: " from matching a "TIC file: " line. The first
// match wins, so command output further down that begins the same way does not replace a path
// line.
std::string valueAfter(const std::vector<std::string>& lines, const char* key) {
  const std::string prefix = key;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "";
}

}  // namespace

const std::string& scanCommandFor(const corvane::Config& config, const corvane::FileArea& area) {
  // Static because the function returns a reference, which has to outlive the call.
  static const std::string none;
  if (!area.policy) return config.scanCommand;
  // Tested before the area's own command, so noScan wins when a policy sets both.
  if (area.policy->noScan) return none;
  return area.policy->scanCommand.empty() ? config.scanCommand : area.policy->scanCommand;
}

ScanOutcome scanFile(const corvane::Config& config, const std::string& command,
                     const std::string& path) {
  ScanOutcome outcome;
  // The line goes through a shell, so the quoting keeps a path with spaces a single argument.
  outcome.command = command + " " + shellQuote(path);
  w_log('6', "Scanning %s: %s", path.c_str(), outcome.command.c_str());
  const LimitedRun run = runShellCommandLimited(outcome.command, config.scanTimeout, kOutputBytes);
  outcome.output = firstLines(run.output);
  outcome.exitCode = run.exitCode;
  // The verdict keeps its initial kClean here.
  if (run.end == LimitedRun::End::kExited && run.exitCode == 0) return outcome;
  if (run.end == LimitedRun::End::kExited && run.exitCode == kScanRefused) {
    outcome.verdict = ScanOutcome::Verdict::kRefused;
    return outcome;
  }
  // Exit code 2, say, ends here like a timeout, a signal or a failed start: the command gave no
  // judgement of the file, which is kept apart from a refusal.
  outcome.verdict = ScanOutcome::Verdict::kFailed;
  outcome.why = failure(run, config);
  return outcome;
}

std::string quarantineDirectory(const corvane::Config& config, const std::string& inboundDir) {
  // The configured value is returned as it stands; callers append names directly, so it needs its
  // trailing separator. Without one configured, inbound "/in" gives "/in/quarantine/".
  if (!config.quarantineDir.empty()) return config.quarantineDir;
  std::string dir = inboundDir;
  corvane::addTrailingSeparator(dir);
  dir += "quarantine";
  corvane::addTrailingSeparator(dir);
  return dir;
}

std::string quarantine(const corvane::Config& config, const std::string& ticPath,
                       const std::string& filePath, const ScanOutcome& outcome, std::string* err) {
  const std::string dir = quarantineDirectory(config, fs::path(ticPath).parent_path().string());
  if (corvane::makeOwnDirectory(config, dir) != 0) {
    *err = dir + ": cannot be created";
    return "";
  }
  const std::string ticName = fs::path(ticPath).filename().string();
  const std::string fileName = fs::path(filePath).filename().string();
  std::string suffix;
  if (!freeNames(dir, ticName, fileName, &suffix)) {
    *err = dir + ": no free name for " + ticName;
    return "";
  }
  const std::string ticTo = dir + ticName + suffix, fileTo = dir + fileName + suffix;
  const std::string side = "Refused by the scan command with exit code " +
                           std::to_string(outcome.exitCode) + ": " + outcome.command + "\n" +
                           kTicFrom + ticPath + "\n" + kTicTo + ticTo + "\n" + kFileFrom +
                           filePath + "\n" + kFileTo + fileTo + "\nOutput:\n" + outcome.output;
  // The chain stops at the first failure: without a side file nothing moves, and the TIC file
  // moves only once its file has.
  if (corvane::writeNewFile(ticTo + ".scan", side, err) != 0 ||
      corvane::move_file(filePath, fileTo, err) != 0 ||
      corvane::move_file(ticPath, ticTo, err) != 0) {
    return "";
  }
  return dir;
}

void finishQuarantines(const corvane::Config& config, const std::string& inboundDir) {
  const std::string dir = quarantineDirectory(config, inboundDir);
  std::vector<std::string> names;
  if (!corvane::listDirectory(dir, "*.scan", &names)) return;  // none yet
  for (const std::string& name : names) {
    std::string text, err;
    // Twice the limit given for the command's output leaves room for the path lines above it.
    if (corvane::readRegularEntry(dir + name, kOutputBytes * 2, &text, nullptr, &err) != 0) {
      continue;
    }
    const std::vector<std::string> lines = corvane::textLines(text);
    const std::string moves[2][2] = {{valueAfter(lines, kFileFrom), valueAfter(lines, kFileTo)},
                                     {valueAfter(lines, kTicFrom), valueAfter(lines, kTicTo)}};
    // Half done is one moved and the other not: a sysop who removed both leaves nothing to do.
    if (moves[0][1].empty() || moves[1][1].empty() || exists(moves[0][1]) == exists(moves[1][1])) {
      continue;
    }
    for (const auto& [from, to] : moves) {
      // The half already done is skipped because its target exists; the other moves only while its
      // source is still there.
      if (exists(to) || !exists(from)) continue;
      if (corvane::move_file(from, to, &err) == 0) {
        w_log('6', "Moved %s to %s, where a stopped run was moving it", from.c_str(), to.c_str());
      } else {
        w_log('9', "Cannot move %s into quarantine: %s", from.c_str(), err.c_str());
      }
    }
  }
}

}  // namespace movra
