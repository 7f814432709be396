// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What a run works out once per link rather than for every file it forwards.
#ifndef MOVRA_RUN_LINK_NAMES_H_
#define MOVRA_RUN_LINK_NAMES_H_

#include <string>

#include "corvane/outbound.h"

namespace movra {

struct LinkNames {
  std::string address;  // aka2str of the link's address
  corvane::OutboundNames outbound;
};

}  // namespace movra

#endif  // MOVRA_RUN_LINK_NAMES_H_
