// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/state_takeover.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/msgid_serial.h"
#include "corvane/own_directory.h"
#include "deliver/work_record.h"
#include "run/durable_commit.h"
#include "run/state_files.h"

namespace movra {
namespace {

using corvane::w_log;

enum class Move { kNothing, kMoved, kLeft, kFailed };

bool entryExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Moves `from` to `to` (across file systems by a durable copy); a file at `to` is never replaced.
// The two are one where stateDir is the directory that holds busyDir, or logFileDir.
Move moveState(const std::string& from, const std::string& to) {
  if (from == to || !entryExists(from)) return Move::kNothing;
  if (entryExists(to)) {
    w_log('9', "Left %s where it is: %s exists already", from.c_str(), to.c_str());
    return Move::kLeft;
  }
  std::string err;
  if (corvane::move_file(from, to, &err) != 0) {
    w_log('9', "Cannot move %s into the state directory: %s", from.c_str(), err.c_str());
    return Move::kFailed;
  }
  w_log('6', "Moved %s into the state directory: %s", from.c_str(), to.c_str());
  return Move::kMoved;
}

// Whether `name` in the earlier work directory is a record (job-, robot-, announce-, and those
// kept aside as bad-...) of a run that is over; busy marks (owner-) are not.
bool recordOfEndedRun(std::string name) {
  const std::string refused = kRefusedRecordPrefix;
  if (name.compare(0, refused.size(), refused) == 0) name.erase(0, refused.size());
  const size_t dash = name.find('-');
  if (dash == std::string::npos || name.compare(0, dash, "owner") == 0) return false;
  return runIsOver(workFileOwner(name, name.substr(0, dash + 1)));
}

// Returns whether anything was moved.
bool takeOverRecords(RunContext& context) {
  const std::string from = markDirectory(context.config);
  const std::string to = workDirectory(context.config);
  std::vector<std::string> names;
  if (from == to || !corvane::listDirectory(from, "*", &names)) return false;
  bool moved = false, madeDirectory = false;
  for (const std::string& name : names) {
    if (!recordOfEndedRun(name)) continue;
    if (!madeDirectory && corvane::makeOwnDirectory(context.config, to) != 0) {
      w_log('9', "Cannot make the work directory %s: %s", to.c_str(), std::strerror(errno));
      ++context.failures;
      return moved;
    }
    madeDirectory = true;
    const Move move = moveState(from + name, to + name);
    moved = moved || move == Move::kMoved;
    if (move == Move::kLeft || move == Move::kFailed) ++context.failures;
  }
  return moved;
}

// A state file whose setting is left at its default in stateDir: used where it is for this run
// when it cannot be moved.
bool takeOverFile(std::string& path, const std::string& earlier) {
  const Move move = moveState(earlier, path);
  if (move == Move::kFailed) path = earlier;
  return move == Move::kMoved;
}

}  // namespace

void takeOverEarlierState(RunContext& context) {
  corvane::Config& config = context.config;
  if (config.stateDir.empty()) return;
  bool moved = takeOverRecords(context);
  if (config.dupeBase == stateFile(config, "dupes.mvr")) {
    moved = takeOverFile(config.dupeBase, besideBusyDir(config, "dupes.mvr")) || moved;
  }
  for (const char* record : {"lasttoss.mvr", "lastpurge.mvr", "stats.mvr"}) {
    moved = moveState(besideBusyDir(config, record), stateFile(config, record)) == Move::kMoved ||
            moved;
  }
  if (!config.logFileDir.empty() && config.msgIdFile == stateFile(config, "movra.msgid")) {
    moved = takeOverFile(config.msgIdFile, config.logFileDir + "movra.msgid") || moved;
    corvane::setMsgIdSerialFile(config.msgIdFile);
  }
  if (moved) commitWork(context, "the state taken over");
}

}  // namespace movra
