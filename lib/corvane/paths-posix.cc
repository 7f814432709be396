// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <filesystem>
#include <system_error>

#include "corvane/paths.h"

namespace corvane {

// Builds the POSIX path forms on std::filesystem, using the error_code overloads so that a failure
// gives a fallback value instead of a filesystem exception.
const char kPathSeparator = '/';

size_t absoluteRootLength(std::string_view path) {
  return !path.empty() && path[0] == '/' ? 1 : 0;
}

std::string absolutePath(const std::string& path) {
  // An empty path stays empty, and one already normal is returned without asking for the working
  // directory.
  if (path.empty() || isNormalAbsolutePath(path)) return path;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

std::string resolvedPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::string() : resolved.string();
}

}  // namespace corvane
