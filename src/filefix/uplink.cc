// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/uplink.h"

#include <algorithm>
#include <vector>

#include "areas/autocreate.h"
#include "corvane/area_list.h"
#include "corvane/config_lookup.h"
#include "corvane/message.h"
#include "filefix/access.h"

namespace movra {
namespace {

// A mask names no one area: it is never asked of an uplink, and never becomes an area here.
bool isMask(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// The uplink's request netmail to its robot, with its kludge lines and no area line yet.
std::unique_ptr<corvane::Message> newUplinkRequest(RunContext& context,
                                                   const corvane::Link& uplink) {
  const corvane::Config& config = context.config;
  const corvane::Addr origin = uplink.ourAddress ? *uplink.ourAddress : corvane::Addr();
  auto message = corvane::makeMessage(origin, uplink.address, config.sysopName,
                                      uplink.robotName.empty() ? "filefix" : uplink.robotName,
                                      uplink.robotPassword, 1, config.messageOption);
  message->text = corvane::createKludges(config.kludgeOption, "", origin, uplink.address,
                                         context.versionString);
  return message;
}

}  // namespace

ForwardRequestResult forwardRequest(RunContext& context, std::string& areaName,
                                    corvane::Link& requester) {
  std::vector<corvane::Link*> uplinks;
  for (corvane::Link& link : context.config.links) {
    if (link.forwardRequests) uplinks.push_back(&link);
  }
  std::stable_sort(uplinks.begin(), uplinks.end(),
                   [](const corvane::Link* a, const corvane::Link* b) {
                     return a->forwardRequestPriority < b->forwardRequestPriority;
                   });
  ForwardRequestResult result = ForwardRequestResult::kNoUplinkToAsk;
  for (corvane::Link* uplink : uplinks) {
    if (!uplink->linkGroup.empty() && !grpInArray(uplink->linkGroup, requester.accessGroups)) {
      continue;
    }
    if (!uplink->forwardFileRequestFile.empty()) {
      result = ForwardRequestResult::kNoUplinkOffers;
      std::string description;
      if (corvane::IsAreaAvailable(areaName, uplink->forwardFileRequestFile, &description, 1)) {
        addUplinkRequest(context, areaName, description, *uplink, requester);
        return ForwardRequestResult::kRequestForwarded;
      }
      continue;
    }
    // An uplink without a list carries every area, but a mask would ask it for areas we could
    // not create.
    if (isMask(areaName)) continue;
    addUplinkRequest(context, areaName, "", *uplink, requester);
    return ForwardRequestResult::kRequestForwarded;
  }
  return result;
}

void addUplinkRequest(RunContext& context, std::string& areaName, const std::string& description,
                      corvane::Link& uplink, corvane::Link& requester) {
  if (isMask(areaName)) return;
  corvane::Config& config = context.config;
  if (!uplink.pendingRequest) uplink.pendingRequest = newUplinkRequest(context, uplink);
  if (!corvane::getFileArea(config, areaName)) {
    const std::string savedBaseDir = uplink.autoCreateBaseDir;
    // The area's files only pass through to the link that asked, unless requested areas are
    // kept or the request is our own.
    if (!config.keepRequestedAreas && !corvane::isOurAka(config, requester.address)) {
      uplink.autoCreateBaseDir = "passthrough";
    }
    // The uplink is asked even when the area could not be made here; an area that could not be
    // written is work left undone (the requester's subscription), so the run says so.
    const AutoCreateResult created =
        autoCreateArea(context, areaName, description, uplink.address, &requester.address);
    if (created == AutoCreateResult::kAreaNotWritten ||
        created == AutoCreateResult::kAreaNoDirectory)
      ++context.failures;
    uplink.autoCreateBaseDir = savedBaseDir;
  }
  uplink.pendingRequest->text += "+" + areaName + "\r";
}

}  // namespace movra
