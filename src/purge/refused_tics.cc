// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "purge/refused_tics.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "corvane/file_status.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/own_directory.h"
#include "corvane/plain_name.h"
#include "corvane/strings.h"
#include "run/durable_commit.h"
#include "tic/tic.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using corvane::w_log;

// The day's directory under refusedDir: YYYY-MM-DD of local time.
std::string dayDirectory(const corvane::Config& config, std::time_t now) {
  std::tm local{};
#ifdef _WIN32
  // The Windows function takes the result first and the time second, the reverse of localtime_r.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  // The trailing separator matters, because dispose appends the file name directly to this string.
  return config.refusedDir + day + std::string(1, fs::path::preferred_separator);
}

// The lower-case names of the files that TIC files still to be tossed in `dir` name: those stay.
std::unordered_set<std::string> namedByWaitingTics(
    corvane::Config& config, const std::vector<corvane::DirectoryEntry>& entries,
    const std::string& dir) {
  std::unordered_set<std::string> names;
  for (const corvane::DirectoryEntry& e : entries) {
    if (!corvane::patimat(e.name, "*.tic")) continue;
    TicRecord tic;
    // A TIC file that cannot be read protects nothing. Names are lowered here and again at the
    // lookup, so the match ignores case.
    if (readTic(config, dir + e.name, &tic)) names.insert(corvane::lowerCopy(tic.file));
  }
  return names;
}

// Moves `path` into `target` (under a free name) or removes it when `target` is empty.
bool dispose(const std::string& path, const std::string& target, std::string* err) {
  if (target.empty()) {
    std::error_code ec;
    // remove returns false without an error when the file is already gone, which counts as done.
    if (fs::remove(path, ec) || !ec) return true;
    *err = path + ": " + ec.message();
    return false;
  }
  std::string to = target + fs::path(path).filename().string();
  // Tries "a.bad", then "a.bad.1", "a.bad.2" and so on. symlink_status makes a dangling link count
  // as a taken name.
  for (int n = 1; fs::exists(fs::symlink_status(to)) && n < 1000; ++n) {
    to = target + fs::path(path).filename().string() + "." + std::to_string(n);
  }
  return corvane::move_file(path, to, err) == 0;
}

// Works from one listing of the directory. A TIC file that fails is counted in failures and the
// loop goes on, but a day directory that cannot be made ends this inbound, as every later move
// would need it too.
void purgeInbound(RunContext& context, const std::string& dir, bool dryRun, std::time_t now,
                  PurgeCounts* counts) {
  corvane::Config& config = context.config;
  std::vector<corvane::DirectoryEntry> entries;
  if (dir.empty() || !corvane::listDirectoryStatus(dir, &entries)) return;
  // With refusedDays 7 the cutoff is 604800 seconds ago: a file exactly that old stays, one a
  // second older goes. Widening to 64 bits before multiplying keeps a large day count from
  // overflowing int.
  const int64_t oldest = now - int64_t{config.refusedDays} * 86400;
  std::unordered_set<std::string> waiting;
  bool waitingRead = false;
  const std::string target = config.refusedDir.empty() ? "" : dayDirectory(config, now);
  for (const corvane::DirectoryEntry& e : entries) {
    if (!e.status.regular || e.status.mtime >= oldest || !isRefusedTicName(e.name)) continue;
    // The waiting TIC files are parsed only once a refused one is old enough, and then once per
    // directory.
    if (!waitingRead) {
      waiting = namedByWaitingTics(config, entries, dir);
      waitingRead = true;
    }
    const std::string ticPath = dir + e.name;
    TicRecord tic;
    std::string file;
    // A file named like one that is no TIC file (an archive's volume, say) is left alone.
    if (!readTic(config, ticPath, &tic) || tic.area.empty() || tic.file.empty()) continue;
    // The name comes from the TIC file's contents, so it is checked before being joined to the
    // directory. When a test fails, as when an earlier refused TIC already took the same file
    // along, the TIC file goes alone.
    if (corvane::plainNameError(tic.file).empty() && !waiting.count(corvane::lowerCopy(tic.file)) &&
        fs::is_regular_file(fs::symlink_status(dir + tic.file))) {
      file = dir + tic.file;
    }
    if (dryRun) {
      std::printf("Would %s refused TIC file %s%s%s\n", target.empty() ? "remove" : "move",
                  ticPath.c_str(), file.empty() ? "" : " with ", file.c_str());
      continue;
    }
    std::string err;
    // Reached only with something to move and past the dry-run exit, so listing creates no
    // directory.
    if (!target.empty() && corvane::makeOwnDirectory(config, target) != 0) {
      w_log('9', "Cannot create %s for refused TIC files", target.c_str());
      ++context.failures;
      return;
    }
    // The file first: a TIC file left behind is found again by the next purge.
    if ((!file.empty() && !dispose(file, target, &err)) || !dispose(ticPath, target, &err)) {
      w_log('9', "Cannot purge refused TIC file %s: %s", ticPath.c_str(), err.c_str());
      ++context.failures;
      continue;
    }
    w_log('6', "Refused TIC file %s%s%s %s", ticPath.c_str(), file.empty() ? "" : " with ",
          file.c_str(), target.empty() ? "removed" : ("moved to " + target).c_str());
    ++counts->refused;
  }
}

}  // namespace

bool isRefusedTicName(const std::string& name) {
  const size_t dot = name.rfind('.');
  // The distance of 4 is the dot plus exactly three characters; "a.bad2" gives 5 and is rejected.
  if (dot == std::string::npos || name.size() - dot != 4) return false;
  const std::string ext = corvane::lowerCopy(name.substr(dot + 1));
  for (const char* refusal : {"sec", "acs", "bad", "ntu", "dup"}) {
    size_t same = 0;
    while (same < 3 && ext[same] == refusal[same]) ++same;
    // For "ba0" against "bad", two characters match and the rest is a digit, so it is accepted;
    // "bak" fails on the "k", and "000" matches no first letter. A full match leaves nothing to
    // search and passes.
    if (same > 0 && ext.find_first_not_of("0123456789", same) == std::string::npos) return true;
  }
  return false;
}

void purgeRefusedTics(RunContext& context, bool dryRun, PurgeCounts* counts) {
  const corvane::Config& config = context.config;
  // Zero days switches this cleaning off rather than making every refused file old enough.
  if (config.refusedDays == 0) return;
  // Read once, so all the inbounds share one cutoff and one day directory even when the run
  // crosses midnight.
  const std::time_t now = std::time(nullptr);
  for (const std::string* dir :
       {&config.localInboundDir, &config.protectedInboundDir, &config.inboundDir}) {
    purgeInbound(context, *dir, dryRun, now, counts);
  }
  if (!dryRun) commitWork(context, "the purge of refused TIC files");
}

}  // namespace movra
