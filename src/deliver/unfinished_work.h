// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The units of work that runs left in the work directory (deliver/work_record.h), read without
// the lock and without changing anything: `movra status` lists them, purge keeps the files they
// name. Each kind of record is known by the prefix of its file name. Delivery's own kinds (a
// file's distribution, an announcement still to be posted) are always read; a room above adds
// the kinds it owns.
#ifndef MOVRA_DELIVER_UNFINISHED_WORK_H_
#define MOVRA_DELIVER_UNFINISHED_WORK_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "corvane/config.h"

namespace movra {

struct UnfinishedUnit {
  std::string kind;    // "toss", "hatch", "pass-on", "send", ...
  std::string record;  // the record's file name in the work directory
  int64_t pid = 0;     // the run that made it; 0 when its name holds none
  std::string file;    // the file the unit is about; empty when the record cannot be read
  std::string area;    // its file area; empty when it has none
  bool linksChosen = false;
  std::vector<std::string> links;  // once chosen: the links still to serve
  int64_t age = 0;                 // seconds since the record was last written
  // "waiting" (a later run takes it up), "refused" (it names a path outside the node's
  // directories, or an earlier run kept it aside as such: no run acts on it) or "unreadable".
  std::string state;
  std::string problem;  // why it is refused or unreadable
};

// Reads the record at `path` into `unit` (kind, file, area, links, state); false when it holds
// no work: it was cut short before any began.
using UnitReader = bool (*)(corvane::Config& config, const std::string& path, UnfinishedUnit* unit);

struct UnfinishedKind {
  const char* prefix;  // of the records' names
  UnitReader read;
};

// Adds the units of runs that are over to `unfinished`, and those of runs still alive to
// `inProgress`, in the order of their records' names: those of delivery's kinds and of
// `moreKinds`.
void collectUnfinishedWork(corvane::Config& config, int64_t now,
                           std::span<const UnfinishedKind> moreKinds,
                           std::vector<UnfinishedUnit>* unfinished,
                           std::vector<UnfinishedUnit>* inProgress);

}  // namespace movra

#endif  // MOVRA_DELIVER_UNFINISHED_WORK_H_
