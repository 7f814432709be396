// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <sys/stat.h>

#include "corvane/files.h"
#include "os/hidden.h"

namespace movra {

// Tells a hidden file by its leading dot; isHidden first does a stat, so that a missing or
// unreachable file counts as hidden too.
bool isHidden(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) != 0 || hasHiddenMark(path);
}

bool hasHiddenMark(const std::string& path) {
  std::string name = corvane::GetFilenameFromPathname(path);
  return !name.empty() && name[0] == '.';
}

}  // namespace movra
