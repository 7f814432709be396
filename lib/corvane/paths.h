// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The platform's path separator. Directory settings end with it so that names are appended
// directly.
#ifndef CORVANE_PATHS_H_
#define CORVANE_PATHS_H_

#include <string>
#include <string_view>

namespace corvane {

// Defined by the platform's paths-<platform>.cc.
extern const char kPathSeparator;

// Whether `c` separates the components of a path: '/', and the platform's separator.
inline bool isPathSeparator(char c) {
  return c == '/' || c == kPathSeparator;
}

// The directory part of `path` including its final separator, or "" for a bare name.
inline std::string_view directoryPart(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (isPathSeparator(path[i - 1])) return path.substr(0, i);
  }
  return {};
}

// The length of the root that makes `path` absolute, 0 when it is relative. Platform-defined:
// "/"; on Windows C:\, \\server\share\, \\?\C:\ and \\?\UNC\server\share\ (a path on the current
// drive, \dir, or relative to a drive's directory, C:dir, is relative here).
size_t absoluteRootLength(std::string_view path);

// `path` made absolute against the working directory and normal (no ".", ".." or doubled
// separators), its root kept whole: mingw's std::filesystem takes \\server\share and \\?\ paths
// for relative ones and drops the root. `path` itself when that fails. Platform-defined.
std::string absolutePath(const std::string& path);

// The absolute path of the entry `path` names with the links, dots and letter case that led to
// it resolved, as far as it exists, so that two paths to one entry compare equal; empty when it
// cannot be resolved. Platform-defined.
std::string resolvedPath(const std::string& path);

// True when `path` is absolute, separated by kPathSeparator only and without empty, "." or
// ".." components (a final separator aside): what making it absolute and normal gives back
// unchanged.
bool isNormalAbsolutePath(std::string_view path);

// Writes each '/' of `path` as the platform's separator: on Windows, where both work, every path
// setting then reads alike in the log and in flow lines, and a \\?\ path, which takes no '/',
// works.
inline void usePlatformSeparators(std::string& path) {
  for (char& c : path) {
    if (isPathSeparator(c)) c = kPathSeparator;
  }
}

// Makes `dir` a prefix for names: the platform's separators, and one appended unless `dir` is
// empty or already ends with it.
inline void addTrailingSeparator(std::string& dir) {
  usePlatformSeparators(dir);
  if (!dir.empty() && dir.back() != kPathSeparator) dir.push_back(kPathSeparator);
}

}  // namespace corvane

#endif  // CORVANE_PATHS_H_
