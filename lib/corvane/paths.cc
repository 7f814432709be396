// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/paths.h"

namespace corvane {

// Checks a path in one pass over its text, starting after the root that absoluteRootLength finds.
bool isNormalAbsolutePath(std::string_view path) {
  size_t start = absoluteRootLength(path);
  if (start == 0 || path[start - 1] != kPathSeparator) return false;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !isPathSeparator(path[end])) ++end;
    if (end < path.size() && path[end] != kPathSeparator) return false;
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    // A final separator puts `start` past the last character, so no empty component is seen after
    // it.
    start = end + 1;
  }
  return true;
}

}  // namespace corvane
