// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/durable.h"

#include <cerrno>
#include <functional>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "msgbase/durable_sync.h"

namespace msgbase {
namespace {

// Paths looked up by view: noting a write whose directory is noted already (nearly every one)
// copies nothing.
struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};
using PathSet = std::unordered_set<std::string, PathHash, std::equal_to<>>;

struct Notes {
  SyncMethod method = SyncMethod::kFileSystem;
  PathSet directories;
  PathSet files;  // only where the files are synced one by one
  CommitCounts counts;
  // What the first failed sync said. A failed sync may have dropped the data it could not write,
  // and a later sync does not report that loss again: every later commit fails with it.
  std::string failed;
  BeforeCommit beforeCommit = nullptr;
  void* writer = nullptr;
};

Notes& notes() {
  static Notes instance;
  return instance;
}

bool syncsEachFile() {
  const SyncMethod method = notes().method;
  return method == SyncMethod::kEachFile ||
         (method == SyncMethod::kFileSystem && !canSyncFileSystems());
}

std::string_view directoryOf(std::string_view path) {
  const size_t end = path.find_last_of("/\\");
  return end == std::string::npos ? std::string_view(".") : path.substr(0, end + 1);
}

void note(PathSet& set, std::string_view path) {
  if (set.find(path) == set.end()) set.emplace(path);
}

bool fail(std::string* err, const std::string& path, int errnum) {
  if (err) *err = path + ": " + std::generic_category().message(errnum);
  return false;
}

// One sync per file system of the directories noted.
bool syncFileSystems(const Notes& n, std::string* err) {
  std::unordered_set<uint64_t> synced;
  for (const std::string& dir : n.directories) {
    uint64_t id = 0;
    if (!fileSystemOf(dir, &id) || !synced.insert(id).second) continue;
    ++notes().counts.syncs;
    if (int errnum = syncFileSystemOf(dir); errnum != 0) return fail(err, dir, errnum);
  }
  return true;
}

bool syncEach(const Notes& n, std::string* err) {
  for (const std::string& file : n.files) {
    ++notes().counts.syncs;
    if (int errnum = syncFileAt(file); errnum != 0) return fail(err, file, errnum);
  }
  for (const std::string& dir : n.directories) {
    ++notes().counts.syncs;
    if (int errnum = syncDirectoryAt(dir); errnum != 0 && errnum != ENOENT) {
      return fail(err, dir, errnum);
    }
  }
  return true;
}

}  // namespace

void setSyncMethod(SyncMethod method) {
  notes().method = method;
}

SyncMethod syncMethod() {
  return notes().method;
}

void noteWritten(const std::string& path) {
  Notes& n = notes();
  if (n.method == SyncMethod::kNone) return;
  note(n.directories, directoryOf(path));
  if (syncsEachFile()) note(n.files, path);
}

void noteEntryChanged(const std::string& path) {
  Notes& n = notes();
  if (n.method == SyncMethod::kNone) return;
  note(n.directories, directoryOf(path));
}

void setBeforeCommit(BeforeCommit hook, void* writer) {
  notes().beforeCommit = hook;
  notes().writer = writer;
}

bool writesPending() {
  return !notes().directories.empty();
}

bool commitWrites(std::string* err) {
  Notes& n = notes();
  if (n.beforeCommit) n.beforeCommit(n.writer);
  Notes taken;
  taken.directories.swap(n.directories);
  taken.files.swap(n.files);
  if (!n.failed.empty()) {
    if (err) *err = n.failed + " (an earlier sync failed)";
    return false;
  }
  if (taken.directories.empty()) return true;
  ++n.counts.commits;
  std::string why;
  if (syncsEachFile() ? syncEach(taken, &why) : syncFileSystems(taken, &why)) return true;
  n.failed = why;
  if (err) *err = why;
  return false;
}

CommitCounts commitCounts() {
  return notes().counts;
}

}  // namespace msgbase
