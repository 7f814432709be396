// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/torn_tails.h"

#include "corvane/log.h"
#include "corvane/tail_repair.h"
#include "deliver/forward.h"
#include "msgbase/file_system.h"

namespace movra {
namespace {

using corvane::w_log;

// Repairs the ends of text files that an interrupted run may have left torn. Flow files are opened
// and released through the link's outbound, one flavour at a time, while files.bbs and the
// announcement lists are repaired directly and with kKeepText instead of kCut. A file that cannot
// be repaired is logged and counted, and the work goes on with the next.
void repair(RunContext& context, const std::string& path,
            corvane::PartialLine partial = corvane::PartialLine::kCut) {
  std::string err;
  if (corvane::repairTornTail(path, &err, partial) == 0) return;
  w_log('9', "Cannot cut the torn end of %s: %s", path.c_str(), err.c_str());
  ++context.failures;
}

void repairFlowFiles(Delivery& delivery, corvane::Link& link) {
  RunContext& context = delivery.context;
  for (int flavour = corvane::flNormal; flavour <= corvane::flImmediate; ++flavour) {
    // Only a flow file that is there: taking the outbound would make the link's directories.
    if (!msgbase::fexist(linkNamesOf(delivery, link).outbound.flowFiles[flavour])) continue;
    const corvane::OutboundResult outbound =
        openLinkOutbound(delivery, link, flavour, corvane::kFlowFile);
    if (outbound == corvane::OutboundResult::kOutboundError) {
      ++context.failures;
      continue;
    }
    // A busy link is no failure, so the count stays as it is.
    if (outbound == corvane::OutboundResult::kOutboundBusy) {
      w_log('6', "Flow file %s is busy: its end is looked at when it is next appended to",
            link.flowFile.c_str());
      releaseLinkOutbound(delivery, link, false);
      continue;
    }
    // Must stay between the opening and the release, while this run holds the link's outbound.
    repair(context, link.flowFile);
    releaseLinkOutbound(delivery, link);
  }
}

}  // namespace

void repairTornTails(Delivery& delivery) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  for (corvane::Link& link : config.links) repairFlowFiles(delivery, link);
  for (const corvane::FileArea& area : config.fileAreas) {
    // Without this check an area with no directory would give the bare name "files.bbs", a file in
    // the current directory.
    if (!area.directory.empty()) {
      repair(context, area.directory + "files.bbs", corvane::PartialLine::kKeepText);
    }
  }
  for (const std::string& list :
       {config.postedAreasLog, context.commandLine.annFile, context.commandLine.annFechoFile}) {
    // An empty name means that list is not in use.
    if (!list.empty()) repair(context, list, corvane::PartialLine::kKeepText);
  }
}

}  // namespace movra
