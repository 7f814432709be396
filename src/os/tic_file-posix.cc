// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "corvane/file_descriptor.h"
#include "os/tic_file.h"

namespace movra {

std::FILE* openTicShared(const std::string& path, std::string* err) {
  // A TIC file is the file itself: a symbolic link or a special file in its place is refused.
  corvane::FileMetadata meta;
  int fd = corvane::openRegularEntry(path, &meta, corvane::FileAccess::kReadWrite);
  if (fd < 0 && errno == EACCES) fd = corvane::openRegularEntry(path, &meta);
  if (fd < 0) {
    *err = corvane::regularEntryError(errno);
    return nullptr;
  }
  // Advisory: writers that take locks wait until the file has been read.
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  fcntl(fd, F_SETLK, &shared);
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    *err = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

void closeTicShared(std::FILE* file) {
  std::fclose(file);
}

}  // namespace movra
