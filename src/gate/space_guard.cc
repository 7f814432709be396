// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "gate/space_guard.h"

#include <set>

#include "corvane/strings.h"
#include "os/free_space.h"

namespace movra {

// Measures free space against the reserve that must remain. claim passes shortOfSpace the new
// file's size plus what the batch has claimed so far; shortOfSpace asks minimumFree for each
// distinct file system's reserve, in which a percentage takes precedence over mebibytes.
uint64_t minimumFree(const corvane::FreeSpace& setting, uint64_t total) {
  if (setting.percent > 0) return total / 100 * static_cast<uint64_t>(setting.percent);
  return setting.mebibytes << 20;
}

std::string spaceText(uint64_t bytes) {
  const char* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  // 1536 bytes become "1.5 KiB" and 335544320 become "320 MiB": the decimal is for values below
  // 10, and TiB stays the unit however large the number grows.
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  if (unit == 0) return std::to_string(bytes) + " bytes";
  return corvane::strprintf(value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
}

std::vector<SpaceShortfall> shortOfSpace(const corvane::Config& config,
                                         const std::vector<std::string>& directories,
                                         uint64_t bytes) {
  std::vector<SpaceShortfall> shortfalls;
  if (config.minFreeSpace.mebibytes == 0 && config.minFreeSpace.percent == 0) return shortfalls;
  std::set<std::string> seen;
  std::string firstId;
  for (const std::string& dir : directories) {
    if (dir.empty()) continue;
    FileSystemSpace space;
    std::string err;
    if (!fileSystemSpace(dir, &space, &err)) continue;
    if (firstId.empty()) firstId = space.id;
    // Directories on one file system are judged once, under the first of them, or one shortage
    // would be listed repeatedly.
    if (!seen.insert(space.id).second) continue;
    SpaceShortfall s{dir, space.available, minimumFree(config.minFreeSpace, space.total),
                     space.id == firstId ? bytes : 0};
    // Landing exactly on the minimum is enough: 500 available passes with 400 to keep and 100
    // needed.
    if (s.available < s.minimum + s.needed) shortfalls.push_back(s);
  }
  return shortfalls;
}

bool SpaceGuard::claim(const corvane::Config& config, const std::string& inboundDir,
                       const std::string& areaDir, uint64_t bytes, SpaceShortfall* shortfall) {
  const std::vector<SpaceShortfall> shortfalls = shortOfSpace(
      config, {areaDir, inboundDir, config.outbound, config.ticOutDir}, claimed_ + bytes);
  if (!shortfalls.empty()) {
    *shortfall = shortfalls.front();
    return false;
  }
  // Added only on success, so a file turned away takes no room from later ones.
  claimed_ += bytes;
  return true;
}

}  // namespace movra
