// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The robot's informational replies: lists of areas and the help text.
#ifndef MOVRA_FILEFIX_LISTS_H_
#define MOVRA_FILEFIX_LISTS_H_

#include <string>

#include "corvane/message.h"
#include "run/context.h"

namespace movra {

// Each returns the reply body ("\r" line ends), or an empty string for no reply.
std::string availableList(RunContext& context, const corvane::Message& request,
                          const corvane::Link& link);
std::string linkedList(RunContext& context, const corvane::Message& request,
                       const corvane::Link& link, bool marks);
std::string unlinkedList(RunContext& context, const corvane::Message& request,
                         const corvane::Link& link);
std::string helpText(RunContext& context, const corvane::Link& link);
std::string availFromUplinks(RunContext& context, const corvane::Link& link);

}  // namespace movra

#endif  // MOVRA_FILEFIX_LISTS_H_
