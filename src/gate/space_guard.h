// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The free-space guard of the toss: a received file is placed only when the file systems it
// and its forwards are written to keep minFreeSpace afterwards.
#ifndef MOVRA_GATE_SPACE_GUARD_H_
#define MOVRA_GATE_SPACE_GUARD_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "corvane/config.h"

namespace movra {

// One file system that is short of room, for the log and `movra status`.
struct SpaceShortfall {
  std::string directory;  // the directory of ours on it that was checked
  uint64_t available = 0;
  uint64_t minimum = 0;  // what minFreeSpace asks of it
  uint64_t needed = 0;   // what the waiting file would take
};

// The bytes minFreeSpace asks to keep free on a file system of `total` bytes.
uint64_t minimumFree(const corvane::FreeSpace& setting, uint64_t total);

// Free space as the log and the status show it: "1.5 GiB", "320 MiB", "12 KiB".
std::string spaceText(uint64_t bytes);

// The directories of ours on short file systems: each of `directories` (empty ones skipped)
// whose file system, with `bytes` more taken on the first one's, would keep less than
// minFreeSpace. Empty when the setting is 0 or all is well; a directory whose space cannot be
// found out is not reported.
std::vector<SpaceShortfall> shortOfSpace(const corvane::Config& config,
                                         const std::vector<std::string>& directories,
                                         uint64_t bytes);

// The claims of the files a batch has accepted but not placed yet, which the file systems do
// not count until they are.
class SpaceGuard {
 public:
  // Whether `bytes` more in `areaDir` leave minFreeSpace on its file system and on those of the
  // inbound, the outbound and ticOutDir; when not, `*shortfall` says where, and nothing is
  // claimed.
  bool claim(const corvane::Config& config, const std::string& inboundDir,
             const std::string& areaDir, uint64_t bytes, SpaceShortfall* shortfall);
  // The files claimed for are placed: the file systems count them now.
  void settled() { claimed_ = 0; }

 private:
  uint64_t claimed_ = 0;  // by the batch's files, counted on every file system (an upper bound)
};

}  // namespace movra

#endif  // MOVRA_GATE_SPACE_GUARD_H_
