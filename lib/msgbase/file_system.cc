// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/file_system.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "msgbase/file_faults.h"

namespace msgbase {

namespace {

bool isSeparator(char c) {
  return c == '/' || c == std::filesystem::path::preferred_separator;
}

}  // namespace

int _createDirectoryTree(const std::string& path) {
  // A trailing separator would leave an empty last component, which create_directories does not
  // treat the same way on every library version.
  std::string dir = path;
  while (dir.size() > 1 && isSeparator(dir.back())) dir.pop_back();
  if (dir.empty()) {
    errno = ENOENT;
    return -1;
  }

  if (fileCallFails(FileCall::kMkdir)) return -1;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!ec && std::filesystem::is_directory(dir, ec)) return 0;
  // As an errno value on every platform (Windows reports its own codes).
  errno = ec ? ec.default_error_condition().value() : ENOTDIR;
  return -1;
}

bool fexist(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool direxist(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace msgbase
