// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The names of a directory's entries that match a mask.
#include <filesystem>
#include <system_error>

#include "corvane/files.h"
#include "corvane/strings.h"

namespace corvane {

bool listDirectory(const std::string& dir, const std::string& mask,
                   std::vector<std::string>* names) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) return false;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (patimat(name, mask)) names->push_back(name);
  }
  return !ec;
}

}  // namespace corvane
