// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The stored layout of JAM areas: the fixed header of base.jhr, the message headers with their
// subfields, the attribute bits, and JAM's CRC-32.
#ifndef MSGBASE_JAM_FORMAT_H_
#define MSGBASE_JAM_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase::jam {

constexpr size_t kFixedHeaderSize = 1024;
constexpr size_t kMsgHeaderSize = 76;
constexpr uint32_t kNone = 0xffffffff;
inline constexpr char kSignature[4] = {'J', 'A', 'M', '\0'};

// Subfield ids.
enum : uint16_t {
  kOAddress = 0,
  kDAddress = 1,
  kSenderName = 2,
  kReceiverName = 3,
  kMsgId = 4,
  kReplyId = 5,
  kSubject = 6,
  kPid = 7,
  kFtsKludge = 2000,
  kSeenBy2d = 2001,
  kPath2d = 2002,
  kFlags = 2003,
  kTzutc = 2004,
};

// Message attribute bits.
enum : uint32_t {
  JAM_LOCAL = 0x00000001,
  JAM_INTRANSIT = 0x00000002,
  JAM_PRIVATE = 0x00000004,
  JAM_READ = 0x00000008,
  JAM_SENT = 0x00000010,
  JAM_KILLSENT = 0x00000020,
  JAM_HOLD = 0x00000080,
  JAM_CRASH = 0x00000100,
  JAM_FILEREQUEST = 0x00001000,
  JAM_FILEATTACH = 0x00002000,
  JAM_RECEIPTREQ = 0x00010000,
  JAM_CONFIRMREQ = 0x00020000,
  JAM_ORPHAN = 0x00040000,
  JAM_TYPEECHO = 0x01000000,
  JAM_TYPENET = 0x02000000,
  JAM_DELETED = 0x80000000,
};

// The JAM attribute bits of the FTS attributes `fts`, and back; bits without a counterpart are
// dropped.
uint32_t toJamAttributes(uint32_t fts);
uint32_t toFtsAttributes(uint32_t jam);

// JAM's CRC-32: of the lower-cased text, without the final inversion.
uint32_t jamCrc(std::string_view text);

struct Subfield {
  uint16_t id;
  std::string data;
};

std::string encodeSubfields(const std::vector<Subfield>& fields);
// False when a length runs past the end.
bool decodeSubfields(std::string_view b, std::vector<Subfield>* fields);

// What the fixed part of a message header holds.
struct MsgHeader {
  uint32_t subfieldLen = 0, timesRead = 0, msgIdCrc = kNone, replyCrc = kNone, replyTo = 0,
           reply1st = 0, replyNext = 0, dateWritten = 0, dateReceived = 0, dateProcessed = 0,
           messageNumber = 0, attribute = 0, attribute2 = 0, offset = 0, txtLen = 0,
           passwordCrc = kNone, cost = 0;
};

std::string encodeMsgHeader(const MsgHeader& h);
// `b` holds at least kMsgHeaderSize bytes.
MsgHeader decodeMsgHeader(std::string_view b);

// The local time now, as JAM stores times.
uint32_t nowAsJamTime();

// The fixed header of a new, empty area.
std::string freshFixedHeader();

}  // namespace msgbase::jam

#endif  // MSGBASE_JAM_FORMAT_H_
