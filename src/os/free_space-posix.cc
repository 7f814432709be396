// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include "os/free_space.h"

namespace movra {

// Sizes come from statvfs and the id from stat's device number; `space` is filled only when both
// calls succeed.
bool fileSystemSpace(const std::string& path, FileSystemSpace* space, std::string* err) {
  struct statvfs fs;
  struct stat st;
  if (statvfs(path.c_str(), &fs) != 0 || stat(path.c_str(), &st) != 0) {
    *err = path + ": " + std::strerror(errno);
    return false;
  }
  space->id = std::to_string(static_cast<uint64_t>(st.st_dev));
  // Counts are in f_frsize units; widening first keeps the product from overflowing 32 bits.
  space->available = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  space->total = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
  return true;
}

}  // namespace movra
