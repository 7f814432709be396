// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/message.h"
#include "corvane/msgid_serial.h"

#include <gtest/gtest.h>

#include <regex>

namespace corvane {
namespace {

// A bad address fails the test with its text, but the test still runs on with whatever `a` holds.
Addr addr(const char* text) {
  Addr a;
  EXPECT_TRUE(string2addr(text, &a)) << text;
  return a;
}

TEST(MessageTest, NetmailKludgesCarryZoneAndPoint) {
  std::string k = createKludges(0, "", addr("2:5020/1.5"), addr("1:2/3.4"), "Movra 1.0.0");
  std::regex expected(
      "\x01INTL 1:2/3 2:5020/1\r\x01"
      "FMPT 5\r\x01TOPT 4\r"
      "\x01MSGID: 2:5020/1\\.5 [0-9a-f]{8}\r\x01PID: Movra 1\\.0\\.0\r\x01TZUTC: -?[0-9]{4}\r");
  // The whole string has to match, so an extra line or another order fails too.
  EXPECT_TRUE(std::regex_match(k, expected)) << k;

  // Without points on either side both point lines must be missing, not present with a 0.
  std::string node = createKludges(kKludgeTid, "", addr("2:5020/1"), addr("2:5020/2"), "X");
  EXPECT_EQ(std::string::npos, node.find("FMPT"));
  EXPECT_EQ(std::string::npos, node.find("TOPT"));
  EXPECT_NE(std::string::npos, node.find("\x01TID: X\r"));
}

TEST(MessageTest, EchomailKludgesBeginWithTheArea) {
  std::string k = createKludges(0, "NEWFILES", addr("2:5020/1@fidonet"), addr("2:5020/1"), "X");
  // Found at 0, the area line is first and has no character 1 before it; the domain of the origin
  // stays in MSGID.
  EXPECT_EQ(0u, k.find("AREA:NEWFILES\r\x01MSGID: 2:5020/1@fidonet "));
  EXPECT_EQ(std::string::npos, k.find("INTL"));
}

TEST(MessageTest, MsgIdSerialsNeverRepeatInARun) {
  uint32_t last = nextMsgIdSerial();
  for (int i = 0; i < 1000; ++i) {
    uint32_t next = nextMsgIdSerial();
    // Asks for more than no repeats: each serial must be greater than the one before.
    EXPECT_GT(next, last);
    last = next;
  }
}

TEST(MessageTest, MakeMessageAndHeader) {
  auto m = makeMessage(addr("2:5020/1.5"), addr("1:2/3"), "Movra", "Jane", "Re: files", 1, 0);
  EXPECT_EQ(1, m->netmail);
  // Two spaces stand between year and time, which makes 2+1+3+1+2+2+8 = 19 characters.
  EXPECT_TRUE(
      std::regex_match(m->dateText, std::regex("[0-9]{2} [A-Z][a-z]{2} [0-9]{2}  [0-9:]{8}")))
      << m->dateText;
  msgbase::XMSG h = createXMSG(*m, msgbase::MSGLOCAL);
  // The private bit comes from the netmail flag, the local bit from the forced attributes.
  EXPECT_EQ(msgbase::MSGPRIVATE | msgbase::MSGLOCAL, h.attr);
  EXPECT_EQ("Movra", h.from);
  EXPECT_EQ("Jane", h.to);
  EXPECT_EQ("Re: files", h.subj);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 1, 5}), h.orig);
  EXPECT_EQ((msgbase::NetAddr{1, 2, 3, 0}), h.dest);
  EXPECT_EQ(m->dateText, h.ftscDate);

  // Filled by hand because `makeMessage` leaves the text empty, and the check after clearing would
  // prove nothing.
  m->text = "x";
  freeMsgBuffers(*m);
  EXPECT_EQ("", m->text);
  EXPECT_EQ("", m->toName);
}

TEST(MessageTest, MsgbFileName) {
  EXPECT_EQ("R50.FILES", makeMsgbFileName("R50.FILES"));
  EXPECT_EQ("a_b_c_d", makeMsgbFileName("a/b\\c:d"));
  // The space counts as well: three characters in, three underscores out.
  EXPECT_EQ("___", makeMsgbFileName("* ?"));
}

}  // namespace
}  // namespace corvane
