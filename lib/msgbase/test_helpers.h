// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Helpers shared by the backend tests of the message-base library: messages to write, writing and
// reading them through the API, and a reporter that keeps what it is told.
#ifndef MSGBASE_TEST_HELPERS_H_
#define MSGBASE_TEST_HELPERS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/api.h"
#include "msgbase/bytes.h"

namespace msgbase {
namespace testing_helpers {

// A message as written or read: header, control information and body.
struct Message {
  XMSG header;
  std::string control;
  std::string body;
};

inline XMSG makeHeader(const char* from, const char* to, const char* subject, NetAddr orig,
                       NetAddr dest, uint32_t attr) {
  XMSG h;
  h.from = from;
  h.to = to;
  h.subj = subject;
  h.orig = orig;
  h.dest = dest;
  h.attr = attr;
  h.ftscDate = "22 Dec 26  01:54:35";
  return h;
}

// 2:5020/1.5 -> 1:2/3.4, private and local.
inline Message netmailMessage() {
  return {makeHeader("Jane Sysop", "Filefix", "secret", {2, 5020, 1, 5}, {1, 2, 3, 4},
                     MSGPRIVATE | MSGLOCAL),
          "\x01MSGID: 2:5020/1.5 1a2b3c4d\x01PID: Movra 1.0.0", "+NODELIST\r-R50.FILES\r"};
}

inline Message echomailMessage() {
  return {makeHeader("Movra", "All", "New files", {2, 5020, 1, 0}, {}, MSGLOCAL),
          "\x01MSGID: 2:5020/1 00000001",
          "Hello\r--- Movra\r * Origin: test (2:5020/1)\rSEEN-BY: 5020/1 2\r\x01PATH: 5020/1\r"};
}

// Collects what the library reports as damage.
struct DamageLog {
  std::vector<std::string> lines;
  Reporter reporter{[](void* self, const std::string& what) {
                      static_cast<DamageLog*>(self)->lines.push_back(what);
                    },
                    this};
};

// Writes `m` as a new message; false when any step fails.
inline bool addMessage(MsgArea& area, const Message& m) {
  auto msg = area.openMsg(MOPEN_CREATE, 0);
  if (!msg) return false;
  return msg->write(false, &m.header, m.body, static_cast<uint32_t>(m.body.size()), m.control) ==
             0 &&
         msg->close() == 0;
}

// Reads message `number` whole; null with the area's status when it does not open.
inline std::unique_ptr<Message> readMessage(MsgArea& area, uint32_t number) {
  auto msg = area.openMsg(MOPEN_READ, number);
  if (!msg) return nullptr;
  auto m = std::make_unique<Message>();
  long length = msg->read(&m->header, 0, msg->textLength(), &m->body, &m->control);
  EXPECT_EQ(static_cast<long>(msg->textLength()), length) << "message " << number;
  return m;
}

// The numbers a walk with nextMsg visits, from the first; stops at `limit` numbers.
inline std::vector<uint32_t> walk(MsgArea& area, size_t limit = 100) {
  std::vector<uint32_t> numbers;
  for (uint32_t n = area.nextMsg(0); n != 0 && numbers.size() < limit; n = area.nextMsg(n)) {
    numbers.push_back(n);
  }
  return numbers;
}

inline uint16_t u16At(const std::string& b, size_t at) {
  return at + 2 <= b.size() ? getU16(b, at) : 0xdead;
}

inline uint32_t u32At(const std::string& b, size_t at) {
  return at + 4 <= b.size() ? getU32(b, at) : 0xdeadbeef;
}

}  // namespace testing_helpers
}  // namespace msgbase

#endif  // MSGBASE_TEST_HELPERS_H_
