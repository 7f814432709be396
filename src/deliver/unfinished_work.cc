// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/unfinished_work.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "announce/announcement_record.h"
#include "corvane/decimal.h"
#include "corvane/files.h"
#include "deliver/entry_age.h"
#include "deliver/forward.h"
#include "deliver/work_record.h"
#include "os/process_probe.h"

namespace movra {
namespace {

const char* jobKind(ForwardMode mode) {
  switch (mode) {
    case ForwardMode::kHatch:
      return "hatch";
    case ForwardMode::kToss:
      return "toss";
    case ForwardMode::kPassOn:
      return "pass-on";
    case ForwardMode::kSend:
      return "send";
  }
  return "unknown";
}

// The distribution of one file: toss, hatch, pass-on or send.
bool readJob(corvane::Config& config, const std::string& path, UnfinishedUnit* unit) {
  WorkRecord record;
  std::string err;
  ReadWorkResult read = readWorkRecord(config, path, &record, &err);
  if (read == ReadWorkResult::kNotBegun) return false;
  if (read == ReadWorkResult::kUnreadable) {
    unit->kind = "work";
    unit->state = "unreadable";
    unit->problem = err;
    return true;
  }
  unit->kind = jobKind(record.mode);
  unit->file = record.tic.file;
  unit->area = record.area;
  unit->linksChosen = record.linksChosen;
  for (const std::string& address : record.linkOrder) {
    if (!record.links[address].served) unit->links.push_back(address);
  }
  unit->state = read == ReadWorkResult::kRefused ? "refused" : "waiting";
  unit->problem = read == ReadWorkResult::kRefused ? err : "";
  return true;
}

// A new-files report or a new-area notice still to be posted: its message area, no links.
bool readAnnouncementUnit(corvane::Config&, const std::string& path, UnfinishedUnit* unit) {
  AnnouncementRecord record;
  std::string err;
  const ReadAnnouncementResult read = readAnnouncement(path, &record, &err);
  if (read == ReadAnnouncementResult::kAnnouncementNotWhole) return false;
  unit->kind = "announcement";
  if (read == ReadAnnouncementResult::kAnnouncementUnreadable) {
    unit->state = "unreadable";
    unit->problem = err;
    return true;
  }
  unit->area = record.areaName;
  unit->linksChosen = true;
  unit->state = "waiting";
  return true;
}

constexpr UnfinishedKind kDeliveryKinds[] = {
    {kWorkRecordPrefix, readJob},
    {kAnnouncementPrefix, readAnnouncementUnit},
};

bool hasPrefix(std::string_view name, const UnfinishedKind& kind) {
  return name.substr(0, std::char_traits<char>::length(kind.prefix)) == kind.prefix;
}

// A record's kind by the prefix of its name, or null for a name that is no record (a busy
// mark, say).
const UnfinishedKind* kindOf(std::string_view name, std::span<const UnfinishedKind> moreKinds) {
  const std::span<const UnfinishedKind> deliveryKinds = kDeliveryKinds;
  for (std::span<const UnfinishedKind> kinds : {deliveryKinds, moreKinds}) {
    for (const UnfinishedKind& kind : kinds) {
      if (hasPrefix(name, kind)) return &kind;
    }
  }
  return nullptr;
}

// Whether the run that made a record still runs: a movra of that process id, other than this
// one (an id that is now ours was an earlier process's).
bool runAlive(int64_t pid) {
  return pid > 0 && pid != static_cast<int64_t>(getpid()) &&
         probeProcess(pid) == ProcessState::kMovra;
}

}  // namespace

void collectUnfinishedWork(corvane::Config& config, int64_t now,
                           std::span<const UnfinishedKind> moreKinds,
                           std::vector<UnfinishedUnit>* unfinished,
                           std::vector<UnfinishedUnit>* inProgress) {
  const std::string dir = workDirectory(config);
  std::vector<std::string> names;
  if (!corvane::listDirectory(dir, "*", &names)) return;
  std::sort(names.begin(), names.end());
  const std::string_view refusedPrefix = kRefusedRecordPrefix;
  for (const std::string& name : names) {
    std::string_view own = name;
    bool keptAside = own.substr(0, refusedPrefix.size()) == refusedPrefix;
    if (keptAside) own.remove_prefix(refusedPrefix.size());
    const UnfinishedKind* kind = kindOf(own, moreKinds);
    if (!kind) continue;
    UnfinishedUnit unit;
    unit.record = name;
    unit.pid = corvane::decimalPrefix(own.substr(std::char_traits<char>::length(kind->prefix)))
                   .value_or(0);
    if (!kind->read(config, dir + name, &unit)) continue;
    unit.age = std::max<int64_t>(0, ageOf(dir + name, now));
    if (keptAside) {
      if (unit.state == "waiting") unit.problem = "kept aside by an earlier run";
      unit.state = "refused";
    }
    (!keptAside && runAlive(unit.pid) ? inProgress : unfinished)->push_back(std::move(unit));
  }
}

}  // namespace movra
