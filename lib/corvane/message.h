// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// A netmail or echomail message in memory, and its construction: the message record, the
// kludge lines that begin its text, and the stored header the message bases take.
#ifndef CORVANE_MESSAGE_H_
#define CORVANE_MESSAGE_H_

#include <memory>
#include <string>
#include <string_view>

#include "corvane/addr.h"
#include "msgbase/xmsg.h"

namespace corvane {

struct Message {
  Addr destAddr;
  Addr origAddr;
  int attributes = 0;
  std::string dateText;  // FTS-0001 date text, at most 19 characters
  uint8_t netmail = 0;   // 1 for netmail
  uint8_t recoded = 0;   // the texts are already in the internal charset
  int textLength = 0;
  std::string toName;
  std::string fromName;
  std::string subject;
  std::string text;
};

// A new message dated now. Netmail is private. `option` is kept for callers that pass a
// configured message option; no value changes anything yet.
std::unique_ptr<Message> makeMessage(const Addr& origin, const Addr& destination,
                                     std::string_view fromName, std::string_view toName,
                                     std::string_view subject, int netmail, int option);

// Bits of the kludge option.
enum KludgeOption : int {
  kKludgeTid = 1,  // name the program in a TID line instead of PID
};

// The lines that begin a message's text: for echomail (`areaName` given) "AREA:name"; for
// netmail the INTL line and FMPT/TOPT for points; then MSGID (with a serial that does not repeat
// across runs), PID or TID with `programText`, and TZUTC. Lines end with CR; kludges begin with
// the character 1.
std::string createKludges(int option, std::string_view areaName, const Addr& origin,
                          const Addr& destination, std::string_view programText);

// An address as a stored header holds it (the four numbers, cut to 16 bits), and back (no
// domain).
msgbase::NetAddr netAddr(const Addr& address);
Addr addrOf(const msgbase::NetAddr& address);

// The stored header of `message`, with `forcedAttributes` added to its attributes.
msgbase::XMSG createXMSG(const Message& message, uint32_t forcedAttributes);

// Releases the message's texts.
void freeMsgBuffers(Message& message);

// A directory name for an area: the name with every character that is not a letter, a digit,
// '.', '-' or '_' replaced by '_'.
std::string makeMsgbFileName(std::string_view areaName);

}  // namespace corvane

#endif  // CORVANE_MESSAGE_H_
