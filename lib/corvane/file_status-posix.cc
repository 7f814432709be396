// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "corvane/file_status.h"

namespace corvane {
namespace {

// Answers questions about files with the stat family of calls; one conversion serves both the
// single look-up and the directory listing. A false result leaves the caller's output untouched,
// since it is filled only once the system call has succeeded.
void fill(const struct stat& st, FileStatus* status) {
  status->regular = S_ISREG(st.st_mode);
  status->directory = S_ISDIR(st.st_mode);
  status->size = st.st_size;
  status->mtime = st.st_mtim.tv_sec;
  // The cast widens the seconds before the multiplication: 2 s and 5 ns give 2000000005.
  status->mtimeNanoseconds =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

bool getFileStatus(const std::string& path, FileStatus* status) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  fill(st, status);
  return true;
}

bool listDirectoryStatus(const std::string& dir, std::vector<DirectoryEntry>* entries) {
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return false;
  const int fd = ::dirfd(listing);
  for (struct dirent* entry; (entry = ::readdir(listing)) != nullptr;) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    DirectoryEntry& added = entries->emplace_back();
    added.name = name;
    struct stat st {};
    // Flag 0 follows symbolic links; a dangling one fails, and its entry stays listed with the
    // default status.
    if (::fstatat(fd, name, &st, 0) == 0) fill(st, &added.status);
  }
  ::closedir(listing);
  return true;
}

bool isRegularFileEntry(const std::string& path, int64_t* size) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = st.st_size;
  return true;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  // Inode numbers are unique only within one device, so both must match.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace corvane
