// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/jam_format.h"

#include <zlib.h>

#include <ctime>

#include "msgbase/bytes.h"
#include "msgbase/calendar.h"
#include "msgbase/xmsg.h"

namespace msgbase::jam {
namespace {

// Turns the pieces of a JAM base into byte strings and back: attribute bits, subfields, message
// headers, and the fixed header of a new area. Encoders append fields in stored order and decoders
// read the same positions, so the two sides must change together. Both attribute functions walk
// this one table, so a pair added here works in either direction, and a bit absent from it is lost
// in conversion.
const struct {
  uint32_t fts, jam;
} kAttributeMap[] = {
    {MSGLOCAL, JAM_LOCAL},     {MSGFWD, JAM_INTRANSIT},  {MSGPRIVATE, JAM_PRIVATE},
    {MSGREAD, JAM_READ},       {MSGSENT, JAM_SENT},      {MSGKILL, JAM_KILLSENT},
    {MSGHOLD, JAM_HOLD},       {MSGCRASH, JAM_CRASH},    {MSGFRQ, JAM_FILEREQUEST},
    {MSGFILE, JAM_FILEATTACH}, {MSGRRQ, JAM_RECEIPTREQ}, {MSGARQ, JAM_CONFIRMREQ},
    {MSGORPHAN, JAM_ORPHAN},
};

}  // namespace

uint32_t toJamAttributes(uint32_t fts) {
  uint32_t jam = 0;
  for (const auto& m : kAttributeMap) {
    if (fts & m.fts) jam |= m.jam;
  }
  return jam;
}

uint32_t toFtsAttributes(uint32_t jam) {
  uint32_t fts = 0;
  for (const auto& m : kAttributeMap) {
    if (jam & m.jam) fts |= m.fts;
  }
  return fts;
}

// zlib inverts its result at the end; the XOR undoes that. Empty text therefore gives 0 ^
// 0xffffffff = 0xffffffff, the same value as kNone.
uint32_t jamCrc(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Bytes above 0x7f stay as they are, whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(lower.data()), lower.size());
  return static_cast<uint32_t>(crc) ^ 0xffffffffu;
}

std::string encodeSubfields(const std::vector<Subfield>& fields) {
  std::string b;
  for (const Subfield& f : fields) {
    appendU16(b, f.id);
    appendU16(b, 0);
    appendU32(b, static_cast<uint32_t>(f.data.size()));
    b += f.data;
  }
  return b;
}

bool decodeSubfields(std::string_view b, std::vector<Subfield>* fields) {
  size_t pos = 0;
  while (pos < b.size()) {
    // Subtracting from the size cannot wrap, since pos is below it here. On failure the subfields
    // decoded so far stay in `fields`.
    if (b.size() - pos < 8) return false;
    uint16_t id = getU16(b, pos);
    uint32_t length = getU32(b, pos + 4);
    if (length > b.size() - pos - 8) return false;
    fields->push_back({id, std::string(b.substr(pos + 8, length))});
    pos += 8 + length;
  }
  return true;
}

std::string encodeMsgHeader(const MsgHeader& h) {
  std::string b(kSignature, 4);
  appendU16(b, 1);
  appendU16(b, 0);
  // List order is file order, starting at byte 8: attribute, the twelfth value, lands at 8 + 4 *
  // 11 = 52, and the 17 values end at kMsgHeaderSize, 76. decodeMsgHeader repeats this order.
  for (uint32_t v : {h.subfieldLen, h.timesRead, h.msgIdCrc, h.replyCrc, h.replyTo, h.reply1st,
                     h.replyNext, h.dateWritten, h.dateReceived, h.dateProcessed, h.messageNumber,
                     h.attribute, h.attribute2, h.offset, h.txtLen, h.passwordCrc, h.cost}) {
    appendU32(b, v);
  }
  return b;
}

MsgHeader decodeMsgHeader(std::string_view b) {
  MsgHeader h;
  uint32_t* fields[] = {&h.subfieldLen,  &h.timesRead,     &h.msgIdCrc,      &h.replyCrc,
                        &h.replyTo,      &h.reply1st,      &h.replyNext,     &h.dateWritten,
                        &h.dateReceived, &h.dateProcessed, &h.messageNumber, &h.attribute,
                        &h.attribute2,   &h.offset,        &h.txtLen,        &h.passwordCrc,
                        &h.cost};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = getU32(b, 8 + 4 * i);
  return h;
}

uint32_t nowAsJamTime() {
  return toUnixStamp(localTime(std::time(nullptr)));
}

std::string freshFixedHeader() {
  // The bytes from 24 on stay zero.
  std::string b(kFixedHeaderSize, '\0');
  b.replace(0, 4, kSignature, 4);
  putU32(b, 4, nowAsJamTime());
  putU32(b, 8, 1);       // ModCounter
  putU32(b, 12, 0);      // ActiveMsgs
  putU32(b, 16, kNone);  // PasswordCRC
  putU32(b, 20, 1);      // BaseMsgNum
  return b;
}

}  // namespace msgbase::jam
