// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The lock file that keeps a second instance from running.
#ifndef MOVRA_OS_LOCK_FILE_H_
#define MOVRA_OS_LOCK_FILE_H_

#include <string>

namespace movra {

enum class LockMode {
  kAdvisory,   // open or create the file and hold a byte lock on it for the run
  kExclusive,  // create the file; its existence is the lock
};

// Opens the lock file read-write with owner read and write permission; in exclusive mode it
// must not exist yet. The descriptor, or -1.
int openLockFile(const std::string& path, LockMode mode);
// Writes the one blank of an advisory lock file; true when exactly one byte was written.
bool writeLockMark(int fd);
void closeLockFile(int fd);
// Removes the lock file `path` and closes `fd` (when not -1) at the end of a run, in the order
// that leaves a run waiting for the lock with a file that is still at the path.
void removeLockFile(int fd, const std::string& path);
// True when `fd` is still the file at `path`. A run that ends removes its lock file; a run that
// locked the removed file in that moment holds nothing and must open the path again.
bool lockFileIsAtPath(int fd, const std::string& path);

}  // namespace movra

#endif  // MOVRA_OS_LOCK_FILE_H_
