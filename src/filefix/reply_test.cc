// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/reply.h"

#include <gtest/gtest.h>

#include "message_node.h"

namespace movra {
namespace {

// Checks the status table as text, and the robot's netmail by reading it back from the message
// bases it was written to. The netmail tests load a configuration, call sendReply or
// flushUplinkRequests, and compare the header, control lines and body with what was asked for.
// Between them they cover the choice of the robot area, its charset, names cut to fit the header,
// the order of uplink requests, and an area that cannot be opened.
TEST(ReplyTest, StatusTable) {
  std::string header = statusHeader();
  EXPECT_EQ(" FileArea" + std::string(44, ' ') + "Status\r " + std::string(50, '-') + "  " +
                std::string(25, '-') + "\r",
            header);
  // One name for each branch of the row: 4 characters are filled with periods, 49 and 50 leave
  // only blanks, and 60 are cut to 50. The last piece has no CR and must not appear.
  std::string rows =
      appendStatusLines("AREA Added\r" + std::string(49, 'b') + " Not found\r" +
                            std::string(50, 'c') + " No access\r" + std::string(60, 'd') +
                            " Unlinked\r%foo bar Error line\r"
                            "dropped without CR",
                        header);
  EXPECT_EQ(header + " AREA " + std::string(45, '.') + "  Added\r" + " " + std::string(49, 'b') +
                "   Not found\r" + " " + std::string(50, 'c') + "  No access\r" + " " +
                std::string(50, 'd') + "  Unlinked\r" + " %foo " + std::string(45, '.') +
                "  bar Error line\r",
            rows);
  // Every status starts at offset 53.
  size_t row = header.size();
  // The blank at offset 0 counts: 1 + 4 + 1 + 45 + 2 = 53.
  EXPECT_EQ("Added", rows.substr(row + 53, 5));
}

class WriteNetmailTest : public movra_test::MessageNodeTest {};

TEST_F(WriteNetmailTest, ReplyReachesTheRobotArea) {
  // The robot area is the second one and has another base type than the first, so a reply in the
  // wrong area would not be found.
  load(
      "NetmailArea FIRST $configDir/first -b jam\nNetmailArea ROBOT $configDir/robot\n"
      "robotArea ROBOT\n");
  corvane::Message request;
  request.fromName = "Ivan Link";
  request.toName = "AllFix";
  // The robot holds no batch here, so the message is in the base when the call returns.
  sendReply(*robot_, request, config_->links[0], "Line one\rLine two\r", "FileFix reply");
  auto stored = messages("robot", msgbase::MSGTYPE_SDM);
  ASSERT_EQ(1u, stored.size());
  const auto& m = stored[0];
  // The names of the request are swapped.
  EXPECT_EQ("AllFix", m.header.from);
  EXPECT_EQ("Ivan Link", m.header.to);
  EXPECT_EQ("FileFix reply", m.header.subj);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 1, 0}), m.header.orig);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 2, 0}), m.header.dest);
  // Only the low 16 bits of the attributes are compared.
  EXPECT_EQ(msgbase::MSGLOCAL | msgbase::MSGPRIVATE, m.header.attr & 0xffff);
  EXPECT_NE(std::string::npos, m.control.find("\x01"
                                              "FLAGS NPD"));
  EXPECT_EQ("Line one\rLine two\r \r--- Movra 1.0.0-stable/lnx FileFix\r", m.body);
  EXPECT_EQ(std::string::npos, m.control.find("CHRS"));  // no charset given, none claimed
  // Only the area that was written to is flagged.
  EXPECT_EQ(1, config_->netmailAreas[1].hasNewMessages);
  EXPECT_EQ(0, config_->netmailAreas[0].hasNewMessages);
  EXPECT_EQ("6 Wrote Netmail to: 2:5020/2.0", logLines().back());

  // An unknown area name falls back to the first netmail area.
  config_->robotArea = "NOSUCH";
  sendReply(*robot_, request, config_->links[0], "x\r", "s");
  EXPECT_EQ(1u, messages("first", msgbase::MSGTYPE_JAM).size());
}

// A reply holds the configuration's text, in descCharset: it goes out in the robot area's
// charset, which its CHRS kludge names.
TEST_F(WriteNetmailTest, AReplyIsWrittenInTheRobotAreasCharset) {
  // The same CP866 bytes are sent in every case. UTF-8 can hold them all; without -charset the
  // area takes them unchanged; LATIN-1 has neither the Cyrillic letters nor the box lines, so each
  // of the 6 + 3 characters becomes one "?".
  const struct {
    // Each case has a base of its own, so that exactly one message is found in it.
    std::string base;
    std::string areaOptions;
    std::string body;
    std::string chrs;
  } cases[] = {
      {"utf", "-charset UTF-8", "Привет ╔═╗\r", "\001CHRS: UTF-8 4"},
      {"dos", "", "\x8F\xE0\xA8\xA2\xA5\xE2 \xC9\xCD\xBB\r", "\001CHRS: CP866 2"},
      {"latin", "-charset latin-1", "?????? ???\r", "\001CHRS: LATIN-1 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chrs);
    load("descCharset CP866\nNetmailArea ROBOT $configDir/" + c.base + " -b jam " + c.areaOptions +
         "\n");
    corvane::Message request;
    request.fromName = "Ivan Link";
    sendReply(*robot_, request, config_->links[0], "\x8F\xE0\xA8\xA2\xA5\xE2 \xC9\xCD\xBB\r", "s");
    auto stored = messages(c.base, msgbase::MSGTYPE_JAM);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(c.body + " \r--- Movra 1.0.0-stable/lnx FileFix\r", stored[0].body);
    const std::string& control = stored[0].control;
    // Compares everything from FLAGS to the end: the CHRS line follows directly, and nothing comes
    // after it. Octal escapes stop after three digits, so "\001FLAGS" needs no split.
    EXPECT_EQ("\001FLAGS NPD" + c.chrs, control.substr(control.find("\001FLAGS")));
    // No TearDown runs between these loads, so the log is closed by hand.
    corvane::closeLog();
  }
}

// In UTF-8 a name of 20 Cyrillic letters takes 40 bytes; the header holds 35, so it keeps 17
// letters, never half of one.
TEST_F(WriteNetmailTest, ANameTooLongForTheHeaderIsCutBetweenCharacters) {
  load("descCharset CP866\nNetmailArea ROBOT $configDir/robot -charset UTF-8\n");
  corvane::Message request;
  request.fromName = std::string(20, '\x80');  // A, in CP866
  request.toName = "filefix";
  sendReply(*robot_, request, config_->links[0], "x\r", "s");
  auto stored = messages("robot", msgbase::MSGTYPE_SDM);
  ASSERT_EQ(1u, stored.size());
  std::string seventeen;
  // The literal has to be the Cyrillic letter, two bytes in UTF-8; the Latin one looks the same
  // but takes one. 17 letters make 34 bytes, and an eighteenth would need 36.
  for (int i = 0; i < 17; ++i) seventeen += "А";
  EXPECT_EQ(seventeen, stored[0].header.to);
}

TEST_F(WriteNetmailTest, UplinkRequestsAreFlushedInLinkOrder) {
  load("NetmailArea NET $configDir/net\nLink 2:5020/3\n");
  // The requests are set in reverse, so the order found below can only come from the list of
  // links.
  for (int i : {1, 0}) {
    corvane::Link& link = config_->links[static_cast<size_t>(i)];
    link.pendingRequest =
        corvane::makeMessage(*link.ourAddress, link.address, "Jane", "filefix", "pw", 1, 0);
    link.pendingRequest->text = "+AREA" + std::to_string(i) + "\r";
  }
  flushUplinkRequests(*robot_);
  auto stored = messages("net", msgbase::MSGTYPE_SDM);
  ASSERT_EQ(2u, stored.size());
  EXPECT_EQ("+AREA0\r \r--- Movra 1.0.0-stable/lnx Filefix\r", stored[0].body);
  EXPECT_EQ(2u, stored[0].header.dest.node);
  EXPECT_EQ(3u, stored[1].header.dest.node);
  // Sending empties the link, so the request cannot go out twice.
  EXPECT_FALSE(config_->links[0].pendingRequest);
  auto lines = logLines();
  EXPECT_EQ("8 Filefix: write netmail msg for 2:5020/2", lines[0]);
  // Index 2, because writing the first netmail logs a line of its own in between.
  EXPECT_EQ("8 Filefix: write netmail msg for 2:5020/3", lines[2]);
}

TEST_F(WriteNetmailTest, AreaThatCannotBeOpenedIsLoggedAndLeftAlone) {
  // Put in place before load(), so the area meets a base that exists but has no valid header.
  movra_test::writeFile(dir_.file("net.jhr"), "not a JAM header");
  load("NetmailArea NET $configDir/net -b jam\n");
  corvane::Message request;
  sendReply(*robot_, request, config_->links[0], "x\r", "s");
  EXPECT_EQ("9 Could not open netmailarea ", logLines().back());
  // The file that could not be opened as a base must not be overwritten or created anew.
  EXPECT_EQ("not a JAM header", movra_test::readFile(dir_.file("net.jhr")));
}

}  // namespace
}  // namespace movra
