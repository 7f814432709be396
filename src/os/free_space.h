// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// How much room a file system has left.
#ifndef MOVRA_OS_FREE_SPACE_H_
#define MOVRA_OS_FREE_SPACE_H_

#include <cstdint>
#include <string>

namespace movra {

struct FileSystemSpace {
  std::string id;          // the same for two paths on one file system
  uint64_t available = 0;  // bytes an unprivileged writer may still use
  uint64_t total = 0;      // bytes of the whole file system
};

// The space of the file system holding the existing `path`. False with `err` when it cannot be
// found out.
bool fileSystemSpace(const std::string& path, FileSystemSpace* space, std::string* err);

}  // namespace movra

#endif  // MOVRA_OS_FREE_SPACE_H_
