// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/new_area.h"

#include "announce/annfile.h"
#include "announce/post.h"
#include "announce/report_templates.h"
#include "corvane/area_charset.h"
#include "corvane/config_lookup.h"
#include "corvane/message.h"
#include "corvane/strings.h"

namespace movra {
namespace {

// The notice as a message, or none when the area has no address of ours to post it from.
bool addMessage(RunContext& context, const std::string& areaName, const std::string& creator,
                AnnouncementRecord* record) {
  corvane::Config& config = context.config;
  corvane::FileArea* area = corvane::getFileArea(config, areaName);
  // The caller takes this false as "nothing to announce", not as a failure.
  if (!area || !area->ourAddress) return false;
  // The kind of the report area decides the rest: a netmail goes to the sysop and its kludges get
  // no area name, while an echo message goes to "All".
  bool netmail = corvane::getNetMailArea(config, config.announceArea) != nullptr;
  const corvane::Addr& address = *area->ourAddress;
  auto message =
      corvane::makeMessage(address, address, context.versionString,
                           netmail ? corvane::configTextUtf8(config, config.sysopName) : "All",
                           "Created new fileareas", netmail ? 1 : 0, config.messageOption);
  message->text = corvane::createKludges(config.kludgeOption, netmail ? "" : config.announceArea,
                                         address, address, context.versionString);
  message->text +=
      "\x01"
      "FLAGS NPD\r";
  const ReportTemplate& layout = reportTemplates(context).newArea;
  message->text += renderNewArea(layout, corvane::configTextUtf8(config, area->name),
                                 corvane::configTextUtf8(config, area->description), creator)
                       .text;
  // Must come after the last piece of text and before the move below, because the record holds
  // messages just as they will be posted.
  finishReport(context, *message, config.announceArea);
  record->areaName = config.announceArea;
  record->messages.push_back(std::move(*message));
  return true;
}

}  // namespace

bool recordNewAreaNotice(RunContext& context, const std::string& areaName,
                         const std::string& creator, std::unique_ptr<Announcement>* notice) {
  const CommandLine& cl = context.commandLine;
  AnnouncementRecord record;
  record.newArea = areaName;
  if (cl.doAnnFecho) {
    const std::string& path = cl.annFechoFile;
    // The list's size is taken now, before anything is appended, so a later run can tell where
    // this entry was to begin.
    record.lists.push_back({annFechoEntry(path, areaName, creator), listFileEnd(path)});
  } else if (context.config.announceArea.empty() ||
             !addMessage(context, areaName, creator, &record)) {
    // A null notice with true lets the toss go on and create the area without announcing it.
    notice->reset();
    return true;
  }
  *notice = Announcement::record(context, std::move(record));
  // False here means only that the record could not be written.
  return *notice != nullptr;
}

}  // namespace movra
