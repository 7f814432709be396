// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The backends of the message-base API, one file each.
#ifndef MSGBASE_BACKENDS_H_
#define MSGBASE_BACKENDS_H_

#include "msgbase/api.h"

namespace msgbase {

struct OpenRequest {
  std::string path;
  int mode;
  bool echo;  // echomail area: no netmail addressing kludges
  const Reporter* reporter;
};

using BackendOpen = std::unique_ptr<MsgArea> (*)(const OpenRequest& request, MsgStatus* status,
                                                 std::string* err);

std::unique_ptr<MsgArea> openSdmArea(const OpenRequest& request, MsgStatus* status,
                                     std::string* err);
std::unique_ptr<MsgArea> openJamArea(const OpenRequest& request, MsgStatus* status,
                                     std::string* err);

}  // namespace msgbase

#endif  // MSGBASE_BACKENDS_H_
