// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The record of the last purge, which `movra status` shows.
#ifndef MOVRA_PURGE_LAST_PURGE_H_
#define MOVRA_PURGE_LAST_PURGE_H_

#include <cstdint>
#include <string>

#include "corvane/config.h"

namespace movra {

struct PurgeCounts {
  int64_t time = 0;    // seconds since 1970
  int files = 0;       // files removed from the areas
  uint64_t bytes = 0;  // their sizes
  int refused = 0;     // refused TIC files moved or removed from the inbounds
};

// lastpurge.mvr in the state directory, beside the last toss's record.
std::string lastPurgePath(const corvane::Config& config);
int writeLastPurge(const std::string& path, const PurgeCounts& counts, std::string* err);
bool readLastPurge(const std::string& path, PurgeCounts* counts);

}  // namespace movra

#endif  // MOVRA_PURGE_LAST_PURGE_H_
