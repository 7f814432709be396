// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// An announcement as a unit of work: the new-files report of a toss or a hatch, or the notice of
// an autocreated area, posted exactly once across kills, faults and power cuts.
//
// Its record (announce/announcement_record.h) is written and made durable, together with
// everything the run wrote before, before anything is posted; the work records whose files it
// lists are then marked reported (or removed); then the messages are posted and the list
// entries appended, made durable, and the record removed. A run that finds the record of a run
// that is over posts every message the base does not hold yet (looked for by its MSGID),
// appends what the lists lack and marks what the record covers.
#ifndef MOVRA_ANNOUNCE_ANNOUNCEMENT_H_
#define MOVRA_ANNOUNCE_ANNOUNCEMENT_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "announce/announcement_record.h"
#include "run/context.h"

namespace movra {

// Takes the points of no return of the work records whose files a recorded report lists (marks
// them reported, or removes them); false when one could not be taken, and then they are kept
// off this run's report as listed already.
using MarkReported = std::function<bool(const std::vector<std::string>& records)>;

class Announcement {
 public:
  // Writes the record into the work directory and makes it durable with everything written
  // before. Null when that fails: logged at '9', counted as a failure, nothing left behind.
  static std::unique_ptr<Announcement> record(RunContext& context, AnnouncementRecord content);
  // The record at `path` left by a run that is over, or null when there is nothing to take up
  // (a record cut short, which posted nothing, is removed; an unreadable one is logged at '9'
  // and counted).
  static std::unique_ptr<Announcement> takeUp(RunContext& context, const std::string& path);

  // Marks the covered work records reported through `markReported` and notes that they are.
  // When they cannot all be marked, the record keeps naming them (counted as a failure).
  void markCovered(RunContext& context, const MarkReported& markReported);
  // Posts the messages and appends the list entries; with `lookFirst` (a run cut short may have
  // done some) only those not in place yet. Then adds the report area to postedAreasLog, makes
  // all of it durable and removes the record. False when something is left for a later run:
  // logged at '9', counted as a failure, the record stays.
  bool deliver(RunContext& context, bool lookFirst);
  // Removes the record of an announcement that is not to be made (nothing of it was done).
  void drop();

 private:
  explicit Announcement(AnnouncementRecord record) : record_(std::move(record)) {}
  bool postMessages(RunContext& context, bool lookFirst);
  bool appendLists(bool lookFirst);

  AnnouncementRecord record_;
};

// Takes up the announcement record at `path` that a run which is over left, with
// `markReported` for the work records it covers.
void finishAnnouncement(RunContext& context, const std::string& path,
                        const MarkReported& markReported);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_ANNOUNCEMENT_H_
