// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/announcement.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "announce/post.h"
#include "announce/posted_message.h"
#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/own_directory.h"
#include "mail/open_base.h"
#include "mail/torn_messages.h"
#include "msgbase/api.h"
#include "msgbase/durable.h"
#include "msgbase/file_io.h"
#include "run/state_files.h"

namespace movra {
namespace {

using corvane::w_log;

// Whether a run cut short posted `message` already; a base that cannot be searched clears `ok`
// (logged) and counts as holding it, so that nothing is posted twice.
bool postedBefore(RunContext& context, const corvane::Message& message, const std::string& areaName,
                  bool* ok) {
  const corvane::MessageArea* area = reportArea(context.config, message, areaName);
  const std::string msgId = msgIdOf(message.text);
  if (!area || area->baseType == msgbase::MSGTYPE_PASSTHROUGH || msgId.empty()) return false;
  std::string err;
  switch (findPosted(*area, message, msgId, &err)) {
    case Posted::kNo:
      return false;
    case Posted::kYes:
      w_log('6', "Message %s is in %s already", msgId.c_str(), area->name.c_str());
      return true;
    case Posted::kUnknown:
      break;
  }
  w_log('9', "Cannot look for message %s in %s: %s", msgId.c_str(), area->name.c_str(),
        err.c_str());
  *ok = false;
  return true;
}

// The messages the interrupted run of `record` was posting when the power went may be left
// empty in their areas; they are posted again whole.
void removeTornPosts(RunContext& context, const AnnouncementRecord& record) {
  std::set<const corvane::MessageArea*> seen;
  for (const corvane::Message& message : record.messages) {
    const corvane::MessageArea* area = reportArea(context.config, message, record.areaName);
    if (!area || area->baseType == msgbase::MSGTYPE_PASSTHROUGH || !seen.insert(area).second) {
      continue;
    }
    auto base = openBaseForWriting(context, area->basePath, area->baseType & 0xffff);
    if (base) removeTornMessages(context, *base, area->name, record.path);
  }
}

}  // namespace

std::unique_ptr<Announcement> Announcement::record(RunContext& context,
                                                   AnnouncementRecord content) {
  static unsigned counter = 0;
  const std::string dir = workDirectory(context.config);
  content.pid = static_cast<int64_t>(getpid());
  const std::string text = announcementText(content);
  std::string err;
  bool madeDirectory = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    content.path =
        dir + kAnnouncementPrefix + std::to_string(content.pid) + "-" + std::to_string(counter++);
    int written = corvane::writeNewFile(content.path, text, &err);
    if (written == 1) continue;  // a record of an earlier process of the same id
    if (written < 0 && errno == ENOENT && !madeDirectory) {
      madeDirectory = true;
      if (corvane::makeOwnDirectory(context.config, dir) == 0) continue;
    }
    if (written < 0) break;
    if (msgbase::commitWrites(&err)) {
      return std::unique_ptr<Announcement>(new Announcement(std::move(content)));
    }
    msgbase::removeFile(content.path);  // nothing is posted from a record that may not last
    break;
  }
  w_log('9', "Cannot record the announcement: %s", err.c_str());
  ++context.failures;
  return nullptr;
}

std::unique_ptr<Announcement> Announcement::takeUp(RunContext& context, const std::string& path) {
  AnnouncementRecord record;
  std::string err;
  ReadAnnouncementResult read = readAnnouncement(path, &record, &err);
  if (read == ReadAnnouncementResult::kAnnouncementNotWhole) {
    msgbase::removeFile(path);  // cut short while it was written: nothing was posted from it
    return nullptr;
  }
  if (read != ReadAnnouncementResult::kAnnouncementRead) {
    w_log('9', "Cannot take up the announcement of an interrupted run in %s: %s", path.c_str(),
          err.c_str());
    ++context.failures;
    return nullptr;
  }
  w_log('6', "Taking up the unfinished announcement in %s", path.c_str());
  removeTornPosts(context, record);
  return std::unique_ptr<Announcement>(new Announcement(std::move(record)));
}

void Announcement::markCovered(RunContext& context, const MarkReported& markReported) {
  if (record_.covered || record_.covers.empty()) return;
  if (markReported(record_.covers)) {
    // Without the line a later run marks them once more, which does no harm.
    corvane::appendToFile(record_.path, kAnnouncementCovered);
    record_.covered = true;
    return;
  }
  ++context.failures;
}

bool Announcement::postMessages(RunContext& context, bool lookFirst) {
  bool ok = true;
  for (corvane::Message& message : record_.messages) {
    if (lookFirst && postedBefore(context, message, record_.areaName, &ok)) continue;
    if (postReport(context, message, record_.areaName) == PostResult::kFailed) ok = false;
  }
  return ok;
}

bool Announcement::appendLists(bool lookFirst) {
  bool ok = true;
  for (const AnnouncementRecord::List& list : record_.lists) {
    std::string err;
    if (appendListEntry(list.entry, list.from, lookFirst, &err) != 0) {
      w_log('9', "Cannot write to %s: %s", list.entry.path.c_str(), err.c_str());
      ok = false;
    }
  }
  return ok;
}

bool Announcement::deliver(RunContext& context, bool lookFirst) {
  corvane::Config& config = context.config;
  if (!record_.newArea.empty() && !corvane::getFileArea(config, record_.newArea)) {
    drop();  // the area was not created: its configuration edit was cut short
    return true;
  }
  bool ok = postMessages(context, lookFirst);
  ok = appendLists(lookFirst) && ok;
  std::string err;
  if (ok && !record_.messages.empty() && !config.postedAreasLog.empty() &&
      corvane::appendLines(config.postedAreasLog, record_.areaName + "\n", &err) != 0) {
    w_log('9', "Cannot write to %s: %s", config.postedAreasLog.c_str(), err.c_str());
    ok = false;
  }
  if (ok && !msgbase::commitWrites(&err)) {
    w_log('9', "Cannot make the announcement durable: %s", err.c_str());
    ok = false;
  }
  if (!ok) {
    w_log('9', "The announcement in %s waits for a later run", record_.path.c_str());
    ++context.failures;
    return false;
  }
  drop();
  return true;
}

void Announcement::drop() {
  if (!msgbase::removeFile(record_.path)) {
    // A later run takes it up and finds everything in place.
    w_log('9', "Cannot remove the announcement record %s: %s", record_.path.c_str(),
          std::generic_category().message(errno).c_str());
  }
}

void finishAnnouncement(RunContext& context, const std::string& path,
                        const MarkReported& markReported) {
  std::unique_ptr<Announcement> announcement = Announcement::takeUp(context, path);
  if (!announcement) return;
  announcement->markCovered(context, markReported);
  announcement->deliver(context, true);
}

}  // namespace movra
