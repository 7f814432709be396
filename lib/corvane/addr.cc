// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/addr.h"

#include <charconv>
#include <optional>

#include "corvane/strings.h"
#include "msgbase/netaddr.h"

namespace corvane {
// Parses into locals first, so a failure leaves `addr` as it was; success replaces all five
// fields, the domain included.
bool string2addr(std::string_view text, Addr* addr) {
  std::string domain;
  const std::optional<msgbase::NetAddr> parsed = msgbase::parseNetAddr(text, &domain);
  if (!parsed) return false;
  addr->zone = parsed->zone;
  addr->net = parsed->net;
  addr->node = parsed->node;
  addr->point = parsed->point;
  addr->domain = std::move(domain);
  return true;
}

std::string aka2str(const Addr& addr) {
  // Written out by hand: TIC files and logs print addresses by the thousand.
  std::string text;
  auto number = [&text](uint32_t value) {
    // A uint32_t has at most 10 digits (4294967295), so to_chars cannot run out of room.
    char digits[12];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  number(addr.zone);
  text += ':';
  number(addr.net);
  text += '/';
  number(addr.node);
  if (addr.point) {
    text += '.';
    number(addr.point);
  }
  if (!addr.domain.empty()) text += "@" + addr.domain;
  return text;
}

// Returns 0 for a match and 1 otherwise, never an order. A missing domain matches any, so 2:5020/1
// matches both 2:5020/1@a and 2:5020/1@b, which do not match each other.
int addrComp(const Addr& a, const Addr& b) {
  if (!Addr4dEqual()(a, b)) return 1;
  if (!a.domain.empty() && !b.domain.empty() && !iequals(a.domain, b.domain)) return 1;
  return 0;
}

size_t Addr4dHash::operator()(const Addr& a) const {
  // The domain stays out, so addresses that differ only there share a hash.
  uint64_t key = (static_cast<uint64_t>(a.zone) << 48) ^ (static_cast<uint64_t>(a.net) << 32) ^
                 (static_cast<uint64_t>(a.node) << 16) ^ a.point;
  return std::hash<uint64_t>()(key);
}

}  // namespace corvane
