// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// What the system says about a file without reading it: its kind, size, modification time and
// which file it is.
#ifndef CORVANE_FILE_STATUS_H_
#define CORVANE_FILE_STATUS_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace corvane {

struct FileStatus {
  bool regular = false;
  bool directory = false;
  int64_t size = 0;
  // Modification time as the clock's seconds and, to tell changes within a second apart, in
  // nanoseconds (as fine as the file system keeps it).
  std::time_t mtime = 0;
  int64_t mtimeNanoseconds = 0;
};

// Fills `*status` for the file `path` names (a symbolic link is followed); false when there is
// no such file or it cannot be looked at.
bool getFileStatus(const std::string& path, FileStatus* status);

struct DirectoryEntry {
  std::string name;
  FileStatus status;  // regular and directory both false when the entry cannot be looked at
};

// Adds every entry of the directory `dir` but "." and ".." to `entries`, in the order the
// system lists them, each with its status as getFileStatus gives it; false when the directory
// cannot be read. Each entry is looked at relative to the open directory, so that a directory
// of thousands of files does not have its path walked again for every one.
bool listDirectoryStatus(const std::string& dir, std::vector<DirectoryEntry>* entries);

// Whether `path` names a regular file itself (a symbolic link is not followed); `*size` gets its
// size.
bool isRegularFileEntry(const std::string& path, int64_t* size);

// Whether `a` and `b` name one file (hard links of each other).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace corvane

#endif  // CORVANE_FILE_STATUS_H_
