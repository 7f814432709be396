// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Opening a message base to write into it (announcements, robot replies), with the damage the
// message-base library finds named in the log.
#ifndef MOVRA_MAIL_OPEN_BASE_H_
#define MOVRA_MAIL_OPEN_BASE_H_

#include <memory>
#include <string>

#include "msgbase/api.h"
#include "run/context.h"

namespace movra {

// Opens (creating when missing) the base at `path` of `type`. Every damage found in it, while it
// is opened and while it is read, is logged at level '9' with the base's file; a base that held
// nothing is made new by the library (and so logged). A damaged base that may hold messages is
// left as it is: null, and the run counts a failure. Null too when it cannot be opened at all.
std::unique_ptr<msgbase::MsgArea> openBaseForWriting(RunContext& context, const std::string& path,
                                                     int type);

}  // namespace movra

#endif  // MOVRA_MAIL_OPEN_BASE_H_
