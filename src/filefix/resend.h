// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The robot's resend command: a file of an area sent again to the requesting link.
#ifndef MOVRA_FILEFIX_RESEND_H_
#define MOVRA_FILEFIX_RESEND_H_

#include <string>

#include "corvane/message.h"
#include "filefix/robot.h"

namespace movra {

// `text` is what follows "%resend" on the line. The reply body, or empty for none.
std::string resendFile(Robot& robot, corvane::Link& link, const corvane::Message& request,
                       const std::string& text);

}  // namespace movra

#endif  // MOVRA_FILEFIX_RESEND_H_
