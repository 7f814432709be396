// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What a link may see and do with a file area, and subscriptions changed in memory.
#ifndef MOVRA_FILEFIX_ACCESS_H_
#define MOVRA_FILEFIX_ACCESS_H_

#include <string>
#include <vector>

#include "corvane/config.h"
#include "corvane/message.h"

namespace movra {

enum class AreaAccess {
  kLinked = 0,     // the request's sender is a subscriber
  kOpen = 1,       // not subscribed; the link may see the area
  kDenied = 2,     // the link may not see the area's group, or (areaRights) it is restricted
  kHidden = 3,     // not subscribed; visible to the link, but hidden
  kNoMatch = 4,    // the area's name does not match the mask (areaRights only)
  kMandatory = 5,  // the link's subscription is mandatory (set by the command handlers)
};

// True when `group` is one of `groups` (compared exactly).
bool grpInArray(const std::string& group, const std::vector<std::string>& groups);

// The configured links whose address is the request's sender's: one, or several that differ
// only in their domains. A subscription of any of them is the sender's.
using SenderLinks = std::vector<const corvane::Link*>;
SenderLinks senderLinks(const corvane::Config& config, const corvane::Message& request);

AreaAccess linkAccess(const corvane::Config& config, const corvane::FileArea& area,
                      const corvane::Message& request, const corvane::Link& link);
// The same for a sender looked up once, as a list of every area asks it.
AreaAccess linkAccess(const corvane::Config& config, const corvane::FileArea& area,
                      const SenderLinks& sender, const corvane::Link& link);
AreaAccess areaRights(const corvane::Config& config, const corvane::FileArea& area,
                      const corvane::Message& request, const std::string& mask,
                      const corvane::Link& link);

// Adds the link's subscription to the area in memory, with the rights a new subscription gets.
void addSubscriber(corvane::Link& link, corvane::FileArea& area);
// Removes the link's (first) subscription; the last subscriber takes its place.
void removeSubscriber(const corvane::Link& link, corvane::FileArea& area);

// The link's subscription to the area, or null.
const corvane::Subscriber* findSubscriber(const corvane::FileArea& area, const corvane::Link& link);

}  // namespace movra

#endif  // MOVRA_FILEFIX_ACCESS_H_
