// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// FidoNet addresses: zone:net/node.point, optionally with a domain (5D).
#ifndef CORVANE_ADDR_H_
#define CORVANE_ADDR_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

struct Addr {
  uint32_t zone = 0;
  uint32_t net = 0;
  uint32_t node = 0;
  uint32_t point = 0;
  std::string domain;  // empty when the address carries none
};

// Reads "z:n/f", "z:n/f.p", either with "@domain", or "domain#z:n/f.p", as msgbase's
// parseNetAddr does (every number at most 65535). The whole text must be an address; on failure
// `addr` is left unchanged and false is returned.
bool string2addr(std::string_view text, Addr* addr);

// "z:n/f" for a node, "z:n/f.p" for a point, with "@domain" appended when the address has one.
std::string aka2str(const Addr& addr);

// 0 when equal. Domains are compared without regard to case, and only when both addresses carry
// one, so that a 4D address matches the same address written with its domain.
int addrComp(const Addr& a, const Addr& b);

// The 4D part of an address as one number, for hash maps; addresses with the same key may still
// differ in their domains.
struct Addr4dHash {
  size_t operator()(const Addr& a) const;
};
struct Addr4dEqual {
  bool operator()(const Addr& a, const Addr& b) const {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
  }
};

}  // namespace corvane

#endif  // CORVANE_ADDR_H_
