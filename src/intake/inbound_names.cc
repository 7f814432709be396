// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "intake/inbound_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "corvane/strings.h"

namespace movra {

// Answers prefix queries from a sorted list of name pairs that the first query fills from the
// directory and later ones reuse.
std::vector<std::string> InboundNames::beginningWith(std::string_view prefix) {
  if (!listed_) list();
  const std::string key = corvane::lowerCopy(prefix);
  std::vector<std::string> found;
  // The empty second half sorts before any name, so a search for "file.z" lands on the first
  // match, and the other matches follow it directly.
  auto it = std::lower_bound(names_.begin(), names_.end(), std::make_pair(key, std::string()));
  for (; it != names_.end() && it->first.compare(0, key.size(), key) == 0; ++it) {
    found.push_back(it->second);
  }
  return found;
}

void InboundNames::list() {
  // Set before reading, so a directory that fails to open is not tried again.
  listed_ = true;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory_.empty() ? "." : directory_, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    names_.emplace_back(corvane::lowerCopy(name), std::move(name));
  }
  std::sort(names_.begin(), names_.end());
}

}  // namespace movra
