// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The statistics record: one text line for every file that came into an area (tossed or
// hatched) and for every file that went out to a link (forwarded, sent, passed on), appended as
// the work is done and never changed afterwards but to drop the lines past statsDays.
//
//     TIME KIND AREA LINK BYTES UNIT
//     1767398400 toss NODELIST 2:5020/3 123456 job-4242-7.1767398390
//
// TIME is seconds since 1970 (UTC); KIND one of toss, hatch, forward, send, pass; AREA the file
// area's tag ("-" for none); LINK the sender of a tossed file or the link a file went to ("-"
// for a hatch); BYTES the file's size; UNIT the work it was counted for: the work record's name
// and the time the record was made, which no other work has, so that a later run that finishes
// the same work can tell what is counted already. Fields hold no blank. A line that does not
// read so (cut short, zeroed by a power cut, edited) is skipped by the readers, and counted.
#ifndef MOVRA_RUN_STATS_RECORD_H_
#define MOVRA_RUN_STATS_RECORD_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "corvane/config.h"

namespace movra {

enum class StatsKind { kToss, kHatch, kForward, kSend, kPass };

// A file into one of our areas (toss, hatch), or out to a link (the others).
inline bool isInbound(StatsKind kind) {
  return kind == StatsKind::kToss || kind == StatsKind::kHatch;
}

std::string_view statsKindName(StatsKind kind);

// One line of the record. The views point into the text it was read from.
struct StatsEntry {
  int64_t time = 0;
  StatsKind kind = StatsKind::kToss;
  std::string_view area;  // empty for "-"
  std::string_view link;  // empty for "-"
  uint64_t bytes = 0;
  std::string_view unit;
};

// The line for `entry`, with its line feed.
std::string statsLine(const StatsEntry& entry);

// Reads one line (without its line feed); false when it is not a line of the record.
bool parseStatsLine(std::string_view line, StatsEntry* entry);

// Calls `visit` with each line of the record at `path` (without its line feed), read in large
// blocks. A last line without its line feed was cut short: it is left out, and counted in
// `torn` when given. True when the record was read to its end or is not there; false with
// `err` when it cannot be read.
bool readStatsLines(const std::string& path, const std::function<void(std::string_view)>& visit,
                    std::string* err, uint64_t* torn = nullptr);

// The record's file: stats.mvr in stateDir (beside the busy directory without one).
std::string statsRecordPath(const corvane::Config& config);

}  // namespace movra

#endif  // MOVRA_RUN_STATS_RECORD_H_
