// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_lookup.h"

#include "corvane/strings.h"

namespace corvane {
namespace {

// Compares pointers, so another link with an equal address does not count.
bool subscribes(const FileArea& area, const Link* link) {
  for (const Subscriber& s : area.subscribers) {
    if (s.link() == link) return true;
  }
  return false;
}

}  // namespace

FileArea* getFileArea(Config& config, std::string_view name) {
  return config.index.fileAreas.find(name);
}

MessageArea* getArea(Config& config, std::string_view name) {
  MessageArea* area = config.index.echoAreas.find(name);
  // A caller that must tell an unknown name compares the result with &config.badArea.
  return area ? area : &config.badArea;
}

MessageArea* getNetMailArea(Config& config, std::string_view name) {
  return config.index.netmailAreas.find(name);
}

Link* getLinkFromAddr(Config& config, const Addr& address) {
  // The range holds what the index takes as equivalent; addrComp then decides, and the first match
  // wins.
  auto [begin, end] = config.index.links.equal_range(address);
  for (auto it = begin; it != end; ++it) {
    // The key is the link's address: comparing it spares a visit to the link's record.
    if (addrComp(it->first, address) == 0) return it->second;
  }
  return nullptr;
}

Link* getLink(Config& config, std::string_view addressText) {
  Addr address;
  if (!string2addr(addressText, &address)) return nullptr;
  return getLinkFromAddr(config, address);
}

// A subscribed link is returned at once; otherwise the first link with that address, so a non-null
// result does not prove a subscription. Null when the text is no address or no link matches.
Link* getLinkForFileArea(Config& config, std::string_view addressText, const FileArea& area) {
  Addr address;
  if (!string2addr(addressText, &address)) return nullptr;
  Link* first = nullptr;
  auto [begin, end] = config.index.links.equal_range(address);
  for (auto it = begin; it != end; ++it) {
    if (addrComp(it->second->address, address) != 0) continue;
    if (subscribes(area, it->second)) return it->second;
    if (!first) first = it->second;
  }
  return first;
}

// The index narrows the search to equivalent keys, and addrComp against the stored address gives
// the final answer.
int isOurAka(const Config& config, const Addr& address) {
  auto [begin, end] = config.index.ourAddresses.equal_range(address);
  for (auto it = begin; it != end; ++it) {
    if (addrComp(*it->second, address) == 0) return 1;
  }
  return 0;
}

}  // namespace corvane
