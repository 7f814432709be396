// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Messages as JAM stores them: a message's header, control information and body turned into
// subfields, and a stored message turned back.
#ifndef MSGBASE_JAM_MESSAGE_H_
#define MSGBASE_JAM_MESSAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "msgbase/jam_format.h"
#include "msgbase/xmsg.h"

namespace msgbase::jam {

// The subfields a stored message gets from its header, control information and body; the body
// keeps only the visible text.
std::vector<Subfield> subfieldsOf(const XMSG& h, bool netmail, std::string_view control,
                                  std::string* body);

// What a stored message reads as.
struct LoadedMessage {
  XMSG header;
  std::string control;
  std::string body;
};

// The message stored with the header `stored`, its subfields and its text; `echoArea` tells
// whether the area is for echomail, for a header that says neither.
LoadedMessage messageOf(const MsgHeader& stored, const std::vector<Subfield>& subfields,
                        std::string text, bool echoArea);

}  // namespace msgbase::jam

#endif  // MSGBASE_JAM_MESSAGE_H_
