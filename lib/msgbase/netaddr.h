// Addresses as message bases store them in text: "z:n/f[.p][@domain]", and the 3D form of INTL.
#ifndef MSGBASE_NETADDR_H_
#define MSGBASE_NETADDR_H_

#include <optional>
#include <string>
#include <string_view>

#include "msgbase/xmsg.h"

namespace msgbase {

// Reads "z:n/f", "z:n/f.p", with an optional "@domain" (ignored). Parts above 65535 fail.
std::optional<NetAddr> parseNetAddr(std::string_view text);
// "z:n/f" and ".p" when the point is not 0.
std::string formatNetAddr(const NetAddr& addr);
// "z:n/f" without the point.
std::string formatNetAddr3d(const NetAddr& addr);

}  // namespace msgbase

#endif  // MSGBASE_NETADDR_H_
