// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The stored message header every backend delivers and takes: a 238-byte record (offsets below),
// and the FTS-0001 attribute bits and date text it carries.
#ifndef MSGBASE_XMSG_H_
#define MSGBASE_XMSG_H_

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace msgbase {

// FTS-0001 attribute bits (the low 16 bits of XMSG::attr).
enum : uint32_t {
  MSGPRIVATE = 0x0001,
  MSGCRASH = 0x0002,
  MSGREAD = 0x0004,  // received
  MSGSENT = 0x0008,
  MSGFILE = 0x0010,
  MSGFWD = 0x0020,  // in transit
  MSGORPHAN = 0x0040,
  MSGKILL = 0x0080,
  MSGLOCAL = 0x0100,
  MSGHOLD = 0x0200,
  MSGFRQ = 0x0800,
  MSGRRQ = 0x1000,
  MSGCPT = 0x2000,
  MSGARQ = 0x4000,
  MSGURQ = 0x8000,
};

struct NetAddr {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const NetAddr&) const = default;
};

// An MS-DOS date and time stamp: the date word, then the time word.
struct DosStamp {
  uint16_t date = 0;
  uint16_t time = 0;
  bool operator==(const DosStamp&) const = default;
};

inline constexpr size_t kXmsgSize = 238;
inline constexpr size_t kNameSize = 36;     // from and to, with the NUL
inline constexpr size_t kSubjectSize = 72;  // with the NUL
inline constexpr size_t kDateSize = 20;     // with the NUL

//  off  width  field
//    0  u32    attr
//    4  36     from
//   40  36     to
//   76  72     subj
//  148  4*u16  orig: zone, net, node, point
//  156  4*u16  dest
//  164  2*u16  date_written (DOS date, time)
//  168  2*u16  date_arrived
//  172  s16    utc_ofs
//  174  u32    replyto
//  178  9*u32  replies
//  214  u32    umsgid
//  218  20     __ftsc_date
struct XMSG {
  uint32_t attr = 0;
  std::string from;
  std::string to;
  std::string subj;
  NetAddr orig;
  NetAddr dest;
  DosStamp dateWritten;
  DosStamp dateArrived;
  int16_t utcOffset = 0;
  uint32_t replyTo = 0;
  std::array<uint32_t, 9> replies{};
  uint32_t umsgid = 0;
  std::string ftscDate;  // "DD Mon YY  HH:MM:SS"
};

std::string serializeXmsg(const XMSG& header);
// `bytes` must hold at least kXmsgSize bytes.
XMSG parseXmsg(std::string_view bytes);

// "DD Mon YY  HH:MM:SS" for a broken-down time.
std::string formatFtsDate(const std::tm& time);
// Reads the FTS-0001 form and the SEAdog form ("Www Dd Mmm YY HH:MM"), leniently.
std::optional<std::tm> parseFtsDate(std::string_view text);

DosStamp toDosStamp(const std::tm& time);
std::tm fromDosStamp(DosStamp stamp);

// Seconds since 1970 of a broken-down time taken as if it were UTC (JAM's local-time stamps).
uint32_t toUnixStamp(const std::tm& time);
std::tm fromUnixStamp(uint32_t seconds);

}  // namespace msgbase

#endif  // MSGBASE_XMSG_H_
