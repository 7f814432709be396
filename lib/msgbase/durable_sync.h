// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The platform's part of making noted writes durable (msgbase/durable.h).
#ifndef MSGBASE_DURABLE_SYNC_H_
#define MSGBASE_DURABLE_SYNC_H_

#include <cstdint>
#include <string>

namespace msgbase {

// Whether one call can sync a whole file system here.
bool canSyncFileSystems();
// Identifies the file system `dir` lies on; false when `dir` cannot be examined (it went away).
bool fileSystemOf(const std::string& dir, uint64_t* id);
// Syncs the file system `dir` lies on. 0, or an errno value.
int syncFileSystemOf(const std::string& dir);
// Syncs the data of the file at `path`. 0, or an errno value; a file that is gone is no error
// (it was renamed or removed after it was written, and its new name was noted).
int syncFileAt(const std::string& path);
// Syncs the entries of the directory `dir`. 0, or an errno value.
int syncDirectoryAt(const std::string& dir);

}  // namespace msgbase

#endif  // MSGBASE_DURABLE_SYNC_H_
