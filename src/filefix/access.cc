// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/access.h"

#include <algorithm>

#include "corvane/config_parser.h"
#include "corvane/strings.h"

namespace movra {

bool grpInArray(const std::string& group, const std::vector<std::string>& groups) {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

const corvane::Subscriber* findSubscriber(const corvane::FileArea& area,
                                          const corvane::Link& link) {
  for (const corvane::Subscriber& s : area.subscribers) {
    if (s.link() == &link) return &s;
  }
  return nullptr;
}

SenderLinks senderLinks(const corvane::Config& config, const corvane::Message& request) {
  SenderLinks links;
  auto [begin, end] = config.index.links.equal_range(request.origAddr);
  for (auto it = begin; it != end; ++it) {
    if (corvane::addrComp(it->second->address, request.origAddr) == 0) links.push_back(it->second);
  }
  return links;
}

AreaAccess linkAccess(const corvane::Config& config, const corvane::FileArea& area,
                      const SenderLinks& sender, const corvane::Link& link) {
  // A pass over the subscribers per sender link (nearly always one): a list asks this of every
  // area, and a tight scan for one pointer is several times cheaper than a search per subscriber.
  for (const corvane::Link* own : sender) {
    if (findSubscriber(area, *own)) return AreaAccess::kLinked;
  }
  if (!area.group.empty() && !grpInArray(area.group, link.accessGroups) &&
      !grpInArray(area.group, config.publicGroups)) {
    return AreaAccess::kDenied;
  }
  return area.hidden ? AreaAccess::kHidden : AreaAccess::kOpen;
}

AreaAccess linkAccess(const corvane::Config& config, const corvane::FileArea& area,
                      const corvane::Message& request, const corvane::Link& link) {
  return linkAccess(config, area, senderLinks(config, request), link);
}

AreaAccess areaRights(const corvane::Config& config, const corvane::FileArea& area,
                      const corvane::Message& request, const std::string& mask,
                      const corvane::Link& link) {
  if (mask.empty() || !corvane::patimat(area.name, mask)) return AreaAccess::kNoMatch;
  if (!area.restricted) return linkAccess(config, area, request, link);
  // Nobody joins a restricted area through the robot; a subscription that is not mandatory
  // (-noMandatory) may still be left.
  return linkAccess(config, area, request, link) == AreaAccess::kLinked ? AreaAccess::kLinked
                                                                        : AreaAccess::kDenied;
}

void addSubscriber(corvane::Link& link, corvane::FileArea& area) {
  corvane::Subscriber s = corvane::defaultSubscription(link, area);
  if (static_cast<unsigned>(link.level) < static_cast<unsigned>(area.readLevel)) s.setCanExport(0);
  if (static_cast<unsigned>(link.level) < static_cast<unsigned>(area.writeLevel)) s.setCanImport(0);
  if (link.pauseFlags & corvane::kFileEchoPause) s.setCanExport(0);
  area.subscribers.push_back(s);
}

void removeSubscriber(const corvane::Link& link, corvane::FileArea& area) {
  auto& list = area.subscribers;
  for (size_t i = 0; i < list.size(); ++i) {
    if (corvane::addrComp(list[i].link()->address, link.address) == 0) {
      list[i] = list.back();
      list.pop_back();
      return;
    }
  }
}

}  // namespace movra
