// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Requests for areas nobody here carries, passed on to uplinks that offer them.
#ifndef MOVRA_FILEFIX_UPLINK_H_
#define MOVRA_FILEFIX_UPLINK_H_

#include <string>

#include "corvane/config.h"
#include "run/context.h"

namespace movra {

enum class ForwardRequestResult {
  kRequestForwarded = 0,
  kNoUplinkToAsk = 1,
  kNoUplinkOffers = 2,
};

// `areaName` is the add line's mask (without "+"); `requester` the link that asked.
ForwardRequestResult forwardRequest(RunContext& context, std::string& areaName,
                                    corvane::Link& requester);
// Creates the area when it is not configured and adds "+area" to the uplink's pending request.
void addUplinkRequest(RunContext& context, std::string& areaName, const std::string& description,
                      corvane::Link& uplink, corvane::Link& requester);

}  // namespace movra

#endif  // MOVRA_FILEFIX_UPLINK_H_
