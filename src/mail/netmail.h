// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The writer that puts every netmail of this program (robot replies, announcements) into a
// netmail area.
#ifndef MOVRA_MAIL_NETMAIL_H_
#define MOVRA_MAIL_NETMAIL_H_

#include <string>

#include "corvane/message.h"
#include "run/context.h"

namespace movra {

// The netmail area of that name, or the first netmail area; null when there is none.
corvane::MessageArea* netmailAreaFor(corvane::Config& config, const std::string& areaName);

// Writes a finished message into netmailAreaFor's area. False when it could not be written
// (logged).
bool writeNetmail(RunContext& context, corvane::Message& message, const std::string& areaName);

}  // namespace movra

#endif  // MOVRA_MAIL_NETMAIL_H_
