// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Finding the on-disk letter case of a path, with the listings of directories kept between calls.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corvane/files.h"
#include "corvane/paths.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

struct Listing {
  fs::file_time_type mtime;
  bool reusable = false;
  // (lower-case name, name on disk), sorted; the first of equal lower-case names is the least
  // in byte order.
  std::vector<std::pair<std::string, std::string>> names;
};

class ListingCache {
 public:
  // The first entry of `dir`, in byte order, that equals `name` without regard to case; empty
  // when none. (An exact spelling that exists never gets here.)
  std::string find(const std::string& dir, std::string_view name) {
    const Listing* listing = get(dir);
    if (listing == nullptr) return {};
    const std::string key = lowerCopy(name);
    auto it = std::lower_bound(listing->names.begin(), listing->names.end(),
                               std::make_pair(key, std::string()));
    if (it == listing->names.end() || it->first != key) return {};
    return it->second;
  }

 private:
  static constexpr size_t kMaxDirectories = 64;

  const Listing* get(const std::string& dir) {
    std::error_code ec;
    // Keyed by absolute path: a relative one names another directory after a chdir.
    const std::string key = absolutePath(dir);
    const fs::file_time_type mtime = fs::last_write_time(dir, ec);
    if (ec) return nullptr;
    auto found = listings_.find(key);
    if (found != listings_.end() && found->second.reusable && found->second.mtime == mtime) {
      return &found->second;
    }

    Listing listing;
    listing.mtime = mtime;
    const auto takenAt = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      listing.names.emplace_back(lowerCopy(name), std::move(name));
    }
    if (ec) return nullptr;
    std::sort(listing.names.begin(), listing.names.end());
    // A change soon after the listing, within the timestamp resolution (2 s on FAT), can leave
    // the time as it is; only a listing taken well after the last change is safe to reuse.
    listing.reusable = takenAt - mtime > std::chrono::seconds(2);

    if (found == listings_.end() && listings_.size() >= kMaxDirectories) listings_.clear();
    Listing& slot = listings_[key];
    slot = std::move(listing);
    return &slot;
  }

  std::unordered_map<std::string, Listing> listings_;
};

ListingCache& listingCache() {
  // Process-wide: adaptcase has no caller state to keep it in, and a listing serves every
  // caller alike while its directory is unchanged.
  static ListingCache cache;
  return cache;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

bool adaptcase(std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (exists(path)) return true;

  size_t pos = 0;
  while (pos < path.size() && isPathSeparator(path[pos])) ++pos;
  while (pos < path.size()) {
    size_t end = pos;
    while (end < path.size() && !isPathSeparator(path[end])) ++end;
    const std::string_view component = std::string_view(path).substr(pos, end - pos);
    if (component != "." && component != ".." && !exists(path.substr(0, end))) {
      const std::string dir = pos == 0 ? std::string(".") : path.substr(0, pos);
      const std::string onDisk = listingCache().find(dir, component);
      if (onDisk.empty()) return false;
      path.replace(pos, component.size(), onDisk);  // same length: only the case differs
    }
    pos = end;
    while (pos < path.size() && isPathSeparator(path[pos])) ++pos;
  }
  return exists(path);
}

}  // namespace corvane
