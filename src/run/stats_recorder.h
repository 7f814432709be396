// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What a run adds to the statistics record (run/stats_record.h). The lines of a unit of work are
// held back and written in one append at the start of the next commit (msgbase/durable.h): a
// batch of the toss costs one write, and since a work record goes only after a commit, the
// lines of the work it vouches for are on disk before it. Work taken up again (from an
// interrupted run, or a second attempt of this run) is looked for first, so that no file is
// counted twice. Lines past the days kept are dropped by rewriting the record beside itself, once
// its oldest line is a week past them.
#ifndef MOVRA_RUN_STATS_RECORDER_H_
#define MOVRA_RUN_STATS_RECORDER_H_

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "run/stats_record.h"

namespace movra {

class StatsRecorder {
 public:
  StatsRecorder() = default;
  ~StatsRecorder();
  StatsRecorder(const StatsRecorder&) = delete;
  StatsRecorder& operator=(const StatsRecorder&) = delete;

  // Records into the file at `path`, keeping `keepDays` days of lines; with 0 days nothing is
  // recorded. From now on every commit writes what is held back.
  void start(std::string path, int keepDays);

  struct Line {
    StatsKind kind;
    std::string area, link;
    uint64_t bytes = 0;
  };
  // Holds back the lines of one unit of work, named `unit` (the work record's name and the time
  // it was made, `made`). With `lookFirst` the work was taken up again: lines the record holds
  // already for the unit are left out.
  void count(const std::string& unit, int64_t made, const std::vector<Line>& lines, bool lookFirst);

  // Appends what is held back, dropping the lines past the days kept first when that is due. A
  // write that fails is logged at level '9'; its lines stay held back for the next attempt.
  void write();

  // The lines held back and not written yet.
  const std::string& held() const { return held_; }

 private:
  void loadCounted(int64_t from);
  bool pruneIfDue(int64_t now);

  std::string path_;
  int keepDays_ = 0;
  std::string held_;
  std::unordered_set<std::string> unitsCounted_;  // by this run
  // What the record holds for work taken up again, from lines since `countedFrom_`.
  std::unordered_set<std::string> countedInRecord_;
  int64_t countedFrom_ = -1;  // -1: not read yet
  bool pruneLooked_ = false;
};

}  // namespace movra

#endif  // MOVRA_RUN_STATS_RECORDER_H_
