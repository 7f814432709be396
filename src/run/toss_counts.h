// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What one toss did, counted as it goes, for the record of the last toss that `movra status`
// shows.
#ifndef MOVRA_RUN_TOSS_COUNTS_H_
#define MOVRA_RUN_TOSS_COUNTS_H_

#include <cstdint>

namespace movra {

struct TossCounts {
  int64_t started = 0;  // seconds since 1970
  int64_t ended = 0;
  int tossed = 0;           // files placed into their areas
  int forwarded = 0;        // files given to links (flow-file lines or fileboxes)
  int rejected = 0;         // TIC files renamed sec, acs, bad or ntu
  int dupes = 0;            // TIC files renamed dup
  int quarantined = 0;      // files the scan command refused
  int waitingForSpace = 0;  // TIC files left waiting for minFreeSpace (the run ends with 72)
  int failures = 0;  // failures that left work undone (they make the run end with its own code)
};

}  // namespace movra

#endif  // MOVRA_RUN_TOSS_COUNTS_H_
