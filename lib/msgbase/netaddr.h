// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Addresses as message bases store them in text: "z:n/f[.p][@domain]", and the 3D form of INTL.
#ifndef MSGBASE_NETADDR_H_
#define MSGBASE_NETADDR_H_

#include <optional>
#include <string>
#include <string_view>

#include "msgbase/xmsg.h"

namespace msgbase {

// The one reader of FidoNet addresses in text: "z:n/f" or "z:n/f.p", either with "@domain", or
// "domain#z:n/f[.p]". The whole text must be the address; every number is at most 65535 (an
// address has 16-bit parts, and the outbound names files by them); a domain is letters, digits,
// '-', '_' and '.'. The domain goes to `domain` when it is not null.
std::optional<NetAddr> parseNetAddr(std::string_view text, std::string* domain = nullptr);
// "z:n/f" and ".p" when the point is not 0.
std::string formatNetAddr(const NetAddr& addr);
// "z:n/f" without the point.
std::string formatNetAddr3d(const NetAddr& addr);

}  // namespace msgbase

#endif  // MSGBASE_NETADDR_H_
