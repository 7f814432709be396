// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/recover.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "announce/announcement.h"
#include "announce/newfiles.h"
#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/outbound.h"
#include "deliver/pass_on.h"
#include "deliver/place.h"
#include "deliver/state_takeover.h"
#include "deliver/torn_tails.h"
#include "deliver/work_record.h"
#include "msgbase/file_io.h"
#include "os/process.h"
#include "run/durable_commit.h"

namespace movra {
namespace {

using corvane::w_log;

// Finishes what runs that are over left behind. finishInterruptedWork takes over earlier state,
// clears the busy files and marks of dead runs, repairs torn text files, finishes announcements
// and then passes each work record to finishRecord. retryUnfinishedWork sends this run's own
// unfinished records down the same path. The steps share the Delivery: its finishedWork list says
// which records may be removed once a report covers them, and context.failures counts what could
// not be done.
constexpr char kMarkPrefix[] = "owner-";
constexpr char kJobPrefix[] = "job-";

// The mark goes once none of its busy files is left, so that a later run tries again.
void removeBusyFilesOf(RunContext& context, const std::string& markPath, pid_t pid) {
  // A busy file is matched against the mark and this text, for example "123\n" for pid 123, so one
  // that another program holds on the same link stays.
  const std::string content = std::to_string(pid) + "\n";
  bool left = false;
  for (const corvane::Link& link : context.config.links) {
    std::string busy = corvane::busyFileName(context.config, link.address);
    if (!corvane::isBusyFileOf(busy, markPath, content)) continue;
    if (msgbase::removeFile(busy)) {
      w_log('6', "Removed busy file %s left by an interrupted run", busy.c_str());
    } else {
      w_log('9', "Cannot remove busy file %s left by an interrupted run", busy.c_str());
      ++context.failures;
      left = true;
    }
  }
  if (!left) msgbase::removeFile(markPath);
}

void finishRecord(Delivery& delivery, const std::string& path) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  WorkRecord record;
  std::string err;
  ReadWorkResult read = readWorkRecord(config, path, &record, &err);
  if (read == ReadWorkResult::kNotBegun) {
    msgbase::removeFile(path);  // cut short while being written: no work had begun
    return;
  }
  if (read == ReadWorkResult::kRefused) {
    setAsideWorkRecord(path, err);
    ++context.failures;
    return;
  }
  // A pass-on branches off before the area lookup, so it can be resumed although its area is not
  // configured here.
  if (read == ReadWorkResult::kRead && record.mode == ForwardMode::kPassOn) {
    resumePassOn(delivery, std::move(record));
    return;
  }
  corvane::FileArea* area =
      read == ReadWorkResult::kRead ? corvane::getFileArea(config, record.area) : nullptr;
  if (read == ReadWorkResult::kRead && !area)
    err = "file area " + record.area + " is not configured";
  // Two cases meet here, a record that could not be read and an area that is not configured; err
  // already says which. The record stays in place.
  if (!area) {
    w_log('9', "Cannot finish the work of an interrupted run in %s: %s", path.c_str(), err.c_str());
    ++context.failures;
    return;
  }
  w_log('6', "Taking up the unfinished work for %s in filearea %s", record.tic.file.c_str(),
        record.area.c_str());
  // This must come before the record is moved into the journal below, which leaves its fields
  // unusable.
  if (record.mode == ForwardMode::kHatch) {
    delivery.takenUpHatches.push_back(
        {record.source, record.area, record.tic.size, record.tic.crc});
  }
  std::unique_ptr<WorkJournal> journal = WorkJournal::resume(std::move(record), &err);
  if (!journal) {
    w_log('9', "Cannot finish the work of an interrupted run in %s: %s", path.c_str(), err.c_str());
    ++context.failures;
    return;
  }
  const WorkRecord& r = journal->record();
  // Both are copied out first, so that the check after finishDistribution does not depend on what
  // the journal holds by then.
  std::string ticPath = r.ticPath;
  FileIdentity ticIdentity = r.ticIdentity;
  TicResult result = finishDistribution(delivery, *journal, *area);
  // The received TIC file, while it is the one the record was made for.
  if (!ticPath.empty() && result == TicResult::kDone && sameFile(ticPath, ticIdentity)) {
    removeWhenDurable(context, ticPath);
  }
}

// The names in `dir`, sorted; none when it is missing (it is made when first needed).
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (corvane::listDirectory(dir, "*", &names)) std::sort(names.begin(), names.end());
  return names;
}

// The work records `reported` lists: done ones removed, the others noted reported.
bool removeFinished(Delivery& delivery, const std::vector<std::string>& reported) {
  RunContext& context = delivery.context;
  bool all = true;
  for (const std::string& path : reported) {
    auto finished = std::find(delivery.finishedWork.begin(), delivery.finishedWork.end(), path);
    if (finished != delivery.finishedWork.end()) {
      // Taken off the list even if the removal then fails; the record is in that case marked as
      // reported like one whose work goes on.
      delivery.finishedWork.erase(finished);
      if (msgbase::removeFile(path)) continue;
    }
    // A record that stays: its file is announced, a later run must not announce it again.
    all = markWorkReported(context.config, path) && all;
  }
  if (!all) {
    delivery.keepListed(reported);
    return false;
  }
  std::erase_if(delivery.listedWork, [&](const std::string& path) {
    return std::find(reported.begin(), reported.end(), path) != reported.end();
  });
  return true;
}

}  // namespace

void finishInterruptedWork(Delivery& delivery) {
  RunContext& context = delivery.context;
  // Comes before the listings below, since it can move records of ended runs into the work
  // directory.
  takeOverEarlierState(context);
  const std::string markDir = markDirectory(context.config);
  const std::string dir = workDirectory(context.config);
  bool interrupted = false;
  for (const std::string& name : namesIn(markDir)) {
    pid_t pid = workFileOwner(name, kMarkPrefix);
    if (!runIsOver(pid)) continue;
    removeBusyFilesOf(context, markDir + name, pid);
    interrupted = true;
  }
  // One listing serves all the loops below, which tell the kinds of record apart only by the
  // prefix given to workFileOwner.
  const std::vector<std::string> names = namesIn(dir);
  for (const std::string& name : names) {
    // A job record of an ended run is enough to call for the repair, even when no mark of that run
    // was found.
    interrupted = interrupted || runIsOver(workFileOwner(name, kJobPrefix));
  }
  // Has to precede the announcements and records, whose work may append lines to the same files.
  if (interrupted) repairTornTails(delivery);
  // Announcements first: the work records they cover are marked before they are taken up.
  for (const std::string& name : names) {
    if (runIsOver(workFileOwner(name, kAnnouncementPrefix))) {
      finishAnnouncement(context, dir + name, removeFinishedWork(delivery));
    }
  }
  for (const std::string& name : names) {
    if (runIsOver(workFileOwner(name, kJobPrefix))) finishRecord(delivery, dir + name);
  }
  reportNewFiles(context, removeFinishedWork(delivery));
}

void retryUnfinishedWork(Delivery& delivery) {
  std::vector<std::string> paths;
  // The list is emptied first, so a record put on it again during the loop waits there instead of
  // being tried twice in one call, and the loop's own vector does not change under it.
  paths.swap(delivery.unfinishedWork);
  for (const std::string& path : paths) finishRecord(delivery, path);
}

// The returned function holds a reference to `delivery` and must not outlive it.
MarkReported removeFinishedWork(Delivery& delivery) {
  return [&delivery](const std::vector<std::string>& reported) {
    return removeFinished(delivery, reported);
  };
}

}  // namespace movra
