// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "run/stats_recorder.h"

#include <cstdio>
#include <ctime>

#include "corvane/files.h"
#include "corvane/log.h"
#include "msgbase/durable.h"

namespace movra {
namespace {

constexpr int64_t kDay = 86400;
// The record is rewritten only once its oldest line is this far past the days kept, so that
// the rewrite comes once a week, not on every run.
constexpr int64_t kPruneSlack = 7 * kDay;

// What tells one counted file from another of the same work.
std::string countedKey(std::string_view unit, StatsKind kind, std::string_view link) {
  std::string key(unit);
  key += ' ';
  key += statsKindName(kind);
  key += ' ';
  key += link;
  return key;
}

// The first line of the file at `path`, or empty.
std::string firstLine(const std::string& path) {
  std::string line(4096, '\0');
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "";
  line.resize(std::fread(line.data(), 1, line.size(), file));
  std::fclose(file);
  size_t end = line.find('\n');
  return end == std::string::npos ? "" : line.substr(0, end);
}

void writeHeldLines(void* recorder) {
  static_cast<StatsRecorder*>(recorder)->write();
}

}  // namespace

StatsRecorder::~StatsRecorder() {
  if (!path_.empty()) msgbase::setBeforeCommit(nullptr, nullptr);
}

void StatsRecorder::start(std::string path, int keepDays) {
  if (keepDays <= 0) return;
  path_ = std::move(path);
  keepDays_ = keepDays;
  msgbase::setBeforeCommit(writeHeldLines, this);
}

void StatsRecorder::count(const std::string& unit, int64_t made, const std::vector<Line>& lines,
                          bool lookFirst) {
  if (path_.empty()) return;
  if (lookFirst && unitsCounted_.count(unit)) return;
  if (lookFirst) loadCounted(made);
  unitsCounted_.insert(unit);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  for (const Line& line : lines) {
    if (lookFirst && countedInRecord_.count(countedKey(unit, line.kind, line.link))) continue;
    held_ += statsLine({now, line.kind, line.area, line.link, line.bytes, unit});
  }
}

// The files the record counts for work made at `from` or later (all, for work of unknown age).
void StatsRecorder::loadCounted(int64_t from) {
  if (countedFrom_ >= 0 && countedFrom_ <= from) return;
  countedInRecord_.clear();
  countedFrom_ = from;
  std::string err;
  bool read = readStatsLines(
      path_,
      [&](std::string_view text) {
        StatsEntry entry;
        if (parseStatsLine(text, &entry) && entry.time >= from) {
          countedInRecord_.insert(countedKey(entry.unit, entry.kind, entry.link));
        }
      },
      &err);
  if (!read) corvane::w_log('9', "Cannot read the statistics record: %s", err.c_str());
}

void StatsRecorder::write() {
  if (held_.empty()) return;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (pruneIfDue(now)) return;
  std::string err;
  if (corvane::appendLines(path_, held_, &err) != 0) {
    corvane::w_log('9', "Cannot write to the statistics record: %s", err.c_str());
    return;
  }
  held_.clear();
}

// Once a run, when the oldest line is past the days kept and the slack: the record is written
// anew beside itself with the lines held back, and renamed into place. True when that wrote
// them.
bool StatsRecorder::pruneIfDue(int64_t now) {
  if (pruneLooked_) return false;
  pruneLooked_ = true;
  const int64_t keepFrom = now - keepDays_ * kDay;
  StatsEntry oldest;
  const std::string first = firstLine(path_);
  if (!parseStatsLine(first, &oldest) || oldest.time >= keepFrom - kPruneSlack) return false;
  std::string err;
  std::string kept;
  size_t dropped = 0;
  bool read = readStatsLines(
      path_,
      [&](std::string_view text) {
        StatsEntry entry;
        if (parseStatsLine(text, &entry) && entry.time >= keepFrom) {
          kept += text;
          kept += '\n';
        } else {
          ++dropped;
        }
      },
      &err);
  if (read && corvane::replaceFileContent(path_, kept + held_, false, &err) == 0) {
    corvane::w_log('6',
                   "Statistics record %s: %zu line(s) older than %d days or unreadable dropped",
                   path_.c_str(), dropped, keepDays_);
    held_.clear();
    return true;
  }
  corvane::w_log('9', "Cannot drop the old lines of the statistics record: %s", err.c_str());
  return false;
}

}  // namespace movra
