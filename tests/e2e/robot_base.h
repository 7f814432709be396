// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Robot requests written into a message base, and the messages read back, for the tests that
// run the robot's scan.
#ifndef MOVRA_TESTS_E2E_ROBOT_BASE_H_
#define MOVRA_TESTS_E2E_ROBOT_BASE_H_

#include <cstdio>
#include <string>
#include <vector>

#include "msgbase/api.h"

namespace movra_test {

struct StoredMessage {
  msgbase::XMSG header;
  std::string body;
};

inline msgbase::NetAddr netAddr(const char* text) {
  unsigned z = 0, n = 0, f = 0, p = 0;
  std::sscanf(text, "%u:%u/%u.%u", &z, &n, &f, &p);
  return {static_cast<uint16_t>(z), static_cast<uint16_t>(n), static_cast<uint16_t>(f),
          static_cast<uint16_t>(p)};
}

// A request from "Ivan Link" at `from` to `toName` at `to` in the base at `path`; false when it
// cannot be written.
inline bool writeRequest(const std::string& path, int type, const char* from, const char* to,
                         const char* toName, const char* subject, const std::string& text) {
  msgbase::MsgOpenApi({0, 2});
  auto area = msgbase::MsgOpenArea(path, msgbase::MSGAREA_CRIFNEC, type);
  if (!area) return false;
  msgbase::XMSG h;
  h.orig = netAddr(from);
  h.dest = netAddr(to);
  h.from = "Ivan Link";
  h.to = toName;
  h.subj = subject;
  h.attr = msgbase::MSGPRIVATE;
  h.ftscDate = "22 Dec 26  01:00:00";
  auto msg = area->openMsg(msgbase::MOPEN_CREATE, 0);
  return msg && msg->write(false, &h, text, static_cast<uint32_t>(text.size()), {}) == 0;
}

// Every message of the base, in their order.
inline std::vector<StoredMessage> storedMessages(const std::string& path, int type) {
  msgbase::MsgOpenApi({0, 2});
  std::vector<StoredMessage> found;
  auto area = msgbase::MsgOpenArea(path, msgbase::MSGAREA_NORMAL, type);
  if (!area) return found;
  for (uint32_t n = area->nextMsg(0); n != 0; n = area->nextMsg(n)) {
    auto msg = area->openMsg(msgbase::MOPEN_READ, n);
    if (!msg) continue;
    StoredMessage s;
    msg->read(&s.header, 0, msg->textLength(), &s.body, nullptr);
    found.push_back(s);
  }
  return found;
}

}  // namespace movra_test

#endif  // MOVRA_TESTS_E2E_ROBOT_BASE_H_
