// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include "corvane/files.h"
#include "os/hidden.h"

namespace movra {

// Mailers mark a file still being received with the hidden attribute, or give it a name
// beginning with "." as on POSIX.
bool isHidden(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_HIDDEN)) return true;
  std::string name = corvane::GetFilenameFromPathname(path);
  return !name.empty() && name[0] == '.';
}

bool hasHiddenMark(const std::string& path) {
  return isHidden(path);  // the attribute is asked by name
}

}  // namespace movra
