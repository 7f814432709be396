// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Messages the interop tests write through the message-base API and read back.
#ifndef MOVRA_TESTS_INTEROP_MESSAGES_H_
#define MOVRA_TESTS_INTEROP_MESSAGES_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "msgbase/api.h"

namespace movra_interop {

struct Message {
  msgbase::XMSG header;
  std::string control;
  std::string body;
};

inline Message message(const char* from, const char* to, const char* subject, msgbase::NetAddr orig,
                       msgbase::NetAddr dest, uint32_t attr, const char* date, std::string control,
                       std::string body) {
  Message m;
  m.header.from = from;
  m.header.to = to;
  m.header.subj = subject;
  m.header.orig = orig;
  m.header.dest = dest;
  m.header.attr = attr;
  m.header.ftscDate = date;
  m.control = std::move(control);
  m.body = std::move(body);
  return m;
}

// Writes `m` as a new message; false when any step fails.
inline bool addMessage(msgbase::MsgArea& area, const Message& m) {
  auto msg = area.openMsg(msgbase::MOPEN_CREATE, 0);
  if (!msg) return false;
  auto length = static_cast<uint32_t>(m.body.size());
  return msg->write(false, &m.header, m.body, length, m.control) == 0 && msg->close() == 0;
}

// Every message of the area, in number order.
inline std::vector<Message> readAll(msgbase::MsgArea& area) {
  std::vector<Message> all;
  for (uint32_t n = 1; n <= area.numMsg(); ++n) {
    auto msg = area.openMsg(msgbase::MOPEN_READ, n);
    if (!msg) continue;
    Message m;
    EXPECT_EQ(static_cast<long>(msg->textLength()),
              msg->read(&m.header, 0, msg->textLength(), &m.body, &m.control))
        << "message " << n;
    all.push_back(std::move(m));
  }
  return all;
}

}  // namespace movra_interop

#endif  // MOVRA_TESTS_INTEROP_MESSAGES_H_
