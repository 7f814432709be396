// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// What must be on disk before a point of no return.
//
// A unit of work (a received file, a robot request, an announcement) is finished by a step that
// cannot be undone: a received TIC file, a work record or a parked TIC is removed, a request is
// marked received. That step may come only once everything the unit wrote is durable, or a power
// loss after it leaves the work neither done nor redoable. Every writer of a file the node keeps
// notes it here as it writes; commitWrites() makes all of it durable at once, so that a batch of
// units costs one sync, not one per file (LevelDB's log and SQLite's journal work the same way:
// write ahead, sync, then commit).
//
// The notes are process-wide, like the log: every write helper of both libraries notes into
// them, whichever command called it. They are kept without a lock: not thread-safe.
#ifndef MSGBASE_DURABLE_H_
#define MSGBASE_DURABLE_H_

#include <cstddef>
#include <string>

namespace msgbase {

enum class SyncMethod {
  kFileSystem,  // one sync per file system written to (syncfs); each file where there is none
  kEachFile,    // fsync of each file written and of each directory changed
  kNone,        // nothing is synced (a node on a disk that needs none, or a test)
};
void setSyncMethod(SyncMethod method);
SyncMethod syncMethod();

// The file at `path` was written, created, or renamed into place: its data and its directory
// entry must reach the disk.
void noteWritten(const std::string& path);
// Only the directory entry of `path` changed (the source of a rename, a removal).
void noteEntryChanged(const std::string& path);

// A writer that holds lines back to write a whole batch of them at once (the statistics of the
// program) writes them at the start of every commit, so that the commit vouches for them too.
// One hook at a time; null removes it.
using BeforeCommit = void (*)(void* writer);
void setBeforeCommit(BeforeCommit hook, void* writer);

// Whether anything was noted since the last commit.
bool writesPending();

// Makes everything noted since the last commit durable: file data first, then the directories.
// False with `err` ("path: cause") when a sync failed; what was noted is forgotten either way,
// since a failed sync may have dropped the data it could not write (the caller must not take
// its point of no return: a later run redoes the work). Once a sync has failed, every later
// commit of the process fails too, with the same cause: what that sync lost is not written
// again by a later one, which would report success.
bool commitWrites(std::string* err);

// The number of commits made and of syncs they took, for the log and the benchmarks.
struct CommitCounts {
  size_t commits = 0;
  size_t syncs = 0;
};
CommitCounts commitCounts();

}  // namespace msgbase

#endif  // MSGBASE_DURABLE_H_
