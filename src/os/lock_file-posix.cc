// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/lock_file.h"

namespace movra {

int openLockFile(const std::string& path, LockMode mode) {
  int flags = O_RDWR | O_CREAT | O_CLOEXEC;
  if (mode == LockMode::kExclusive) flags |= O_EXCL;
  return ::open(path.c_str(), flags, 0600);
}

bool writeLockMark(int fd) {
  return ::write(fd, " ", 1) == 1;
}

void closeLockFile(int fd) {
  ::close(fd);
}

// The file goes while it is still locked: a run waiting for the lock then finds that the file
// it locked is no longer the one at the path, and starts again with a fresh file.
void removeLockFile(int fd, const std::string& path) {
  ::unlink(path.c_str());
  if (fd >= 0) ::close(fd);
}

bool lockFileIsAtPath(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace movra
