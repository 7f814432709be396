// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Look-ups into the configuration. Each gives a pointer into the configuration, or null; the
// caller never frees it.
#ifndef CORVANE_CONFIG_LOOKUP_H_
#define CORVANE_CONFIG_LOOKUP_H_

#include <string_view>

#include "corvane/config.h"

namespace corvane {

// By name, without regard to case.
FileArea* getFileArea(Config& config, std::string_view name);
// The echo area of that name, or the configuration's `badArea` when there is none.
MessageArea* getArea(Config& config, std::string_view name);
MessageArea* getNetMailArea(Config& config, std::string_view name);

Link* getLinkFromAddr(Config& config, const Addr& address);
// By address text; null when the text is no address.
Link* getLink(Config& config, std::string_view addressText);
// The link with that address; where several links share its 4D address, the one subscribed
// to `area`.
Link* getLinkForFileArea(Config& config, std::string_view addressText, const FileArea& area);

// Non-zero when `address` is one of our own.
int isOurAka(const Config& config, const Addr& address);

}  // namespace corvane

#endif  // CORVANE_CONFIG_LOOKUP_H_
