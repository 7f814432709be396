// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/work_stats.h"

#include <filesystem>
#include <system_error>

#include "corvane/addr.h"
#include "corvane/files.h"

namespace movra {
namespace {

// The size the TIC gives, or the file's own where it gives none.
uint64_t fileBytes(const WorkRecord& r) {
  if (r.tic.size > 0) return r.tic.size;
  std::error_code ec;
  // The error_code overload does not throw: a file that is gone or unreadable counts as 0 bytes.
  uintmax_t size = std::filesystem::file_size(r.forwardPath, ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

// Hatch and toss both fall through to kForward.
StatsKind outKind(ForwardMode mode) {
  if (mode == ForwardMode::kSend) return StatsKind::kSend;
  if (mode == ForwardMode::kPassOn) return StatsKind::kPass;
  return StatsKind::kForward;
}

}  // namespace

void countWork(RunContext& context, const WorkRecord& r, bool resumed) {
  const uint64_t bytes = fileBytes(r);
  const std::string area = r.mode == ForwardMode::kPassOn ? r.tic.area : r.area;
  std::vector<StatsRecorder::Line> lines;
  // Only a toss or a hatch gets a line for the file's arrival, ahead of the lines per link: a toss
  // to two links gives one kToss and two kForward lines, a send to one link just its kSend.
  if (r.mode == ForwardMode::kToss) {
    const std::string sender = r.tic.from.zone ? corvane::aka2str(r.tic.from) : "";
    lines.push_back({StatsKind::kToss, area, sender, bytes});
  } else if (r.mode == ForwardMode::kHatch) {
    lines.push_back({StatsKind::kHatch, area, "", bytes});
  }
  for (const std::string& link : r.linkOrder) lines.push_back({outKind(r.mode), area, link, bytes});
  // The creation time tells apart records that reuse a file name; job-1-0 made at 1700000000
  // becomes "job-1-0.1700000000", the same on every attempt.
  const std::string unit = corvane::GetFilenameFromPathname(r.path) + "." + std::to_string(r.made);
  context.stats.count(unit, r.made, lines, resumed);
}

}  // namespace movra
