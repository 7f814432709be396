// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/area_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "corvane/paths.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWordDelimiters = " \t\r\n";

bool hasWildcard(std::string_view name) {
  return name.find_first_of("*?") != name.npos;
}

// The offered areas of one list file: lower-case name to description.
struct OfferedAreas {
  std::uintmax_t size = 0;
  fs::file_time_type mtime;
  bool reusable = false;
  std::unordered_map<std::string, std::string> areas;
};

class OfferCache {
 public:
  bool find(const std::string& path, std::string_view name, std::string* description) {
    const OfferedAreas* offered = get(path);
    if (!offered) return false;
    auto found = offered->areas.find(lowerCopy(name));
    if (found == offered->areas.end()) return false;
    if (description) *description = found->second;
    return true;
  }

 private:
  static constexpr size_t kMaxLists = 64;

  // Null when the file cannot be read.
  const OfferedAreas* get(const std::string& path) {
    std::error_code ec;
    // Keyed by absolute path: a relative one names another file after a chdir.
    const std::string key = absolutePath(path);
    const fs::file_time_type mtime = fs::last_write_time(path, ec);
    if (ec) return nullptr;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return nullptr;
    auto found = lists_.find(key);
    if (found != lists_.end() && found->second.reusable && found->second.mtime == mtime &&
        found->second.size == size) {
      return &found->second;
    }

    OfferedAreas offered;
    offered.mtime = mtime;
    offered.size = size;
    const auto readAt = fs::file_time_type::clock::now();
    AreaList list;
    std::string err;
    if (!readAreaListFile(path, &list, &err)) return nullptr;
    for (AreaListItem& item : list) {
      // The first line naming an area gives its description.
      offered.areas.try_emplace(lowerCopy(item.name), std::move(item.description));
    }
    // A change within the file system's timestamp resolution (2 s on FAT) can leave the time as
    // it is; only a list read well after its last change is safe to reuse.
    offered.reusable = readAt - mtime > std::chrono::seconds(2);

    if (found == lists_.end() && lists_.size() >= kMaxLists) lists_.clear();
    OfferedAreas& slot = lists_[key];
    slot = std::move(offered);
    return &slot;
  }

  std::unordered_map<std::string, OfferedAreas> lists_;
};

OfferCache& offerCache() {
  // Process-wide: IsAreaAvailable gets only a file name, and a list read serves every caller
  // alike while its size and time are unchanged.
  static OfferCache cache;
  return cache;
}

// `text` split into words at blanks and tabs.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(" \t", pos)) != text.npos) {
    size_t end = text.find_first_of(" \t", pos);
    if (end == text.npos) end = text.size();
    found.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return found;
}

}  // namespace

bool parseAreaListLine(std::string line, AreaListItem* item) {
  trimLine(line);
  if (line.empty()) return false;
  size_t end = line.find_first_of(kWordDelimiters);
  if (end == std::string::npos) {
    item->name = std::move(line);
    item->description.clear();
    return true;
  }
  item->name = line.substr(0, end);
  size_t desc = line.find_first_not_of(" \t", end + 1);
  item->description = desc == std::string::npos ? "" : line.substr(desc);
  return true;
}

bool readAreaListFile(const std::string& path, AreaList* list, std::string* err) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *err = std::strerror(errno);
    return false;
  }
  AreaListItem item;
  while (std::optional<std::string> line = readLine(file)) {
    if (parseAreaListLine(std::move(*line), &item)) list->push_back(std::move(item));
  }
  bool failed = std::ferror(file) != 0;
  int error = errno;
  std::fclose(file);
  if (failed) {
    *err = std::strerror(error);
    return false;
  }
  return true;
}

void sortAreaList(AreaList& list) {
  auto lower = [](unsigned char c) { return std::tolower(c); };
  std::stable_sort(list.begin(), list.end(), [&](const AreaListItem& a, const AreaListItem& b) {
    return std::lexicographical_compare(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [&](char x, char y) {
          return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
        });
  });
}

std::string formatAreaList(const AreaList& list, size_t width) {
  // Descriptions line up after the longest name, but never further than half the width, so that
  // one long name does not push every description to the edge.
  size_t column = 0;
  for (const AreaListItem& item : list) column = std::max(column, item.name.size());
  column = std::min(column, width / 2);
  const std::string indent(column + 3, ' ');

  std::string text;
  for (const AreaListItem& item : list) {
    std::string line = " " + item.name;
    std::vector<std::string_view> descWords = words(item.description);
    if (!descWords.empty()) {
      line += " ";
      if (item.name.size() < column) line.append(column - item.name.size(), '.');
      line += " ";
    }
    bool lineStart = true;  // no word on this line yet
    for (std::string_view word : descWords) {
      // A word longer than the room left stands on a line of its own rather than being cut.
      if (!lineStart && line.size() + 1 + word.size() > width) {
        text += line + "\r";
        line = indent;
        lineStart = true;
      }
      if (!lineStart) line += ' ';
      line += word;
      lineStart = false;
    }
    text += line + "\r";
  }
  return text;
}

bool IsAreaAvailable(std::string_view areaName, const std::string& listFile,
                     std::string* description, int withDescription) {
  if (areaName.empty() || hasWildcard(areaName)) return false;
  return offerCache().find(listFile, areaName, withDescription ? description : nullptr);
}

}  // namespace corvane
