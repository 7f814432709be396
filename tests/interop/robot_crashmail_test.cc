// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A FileFix request written by another program (crashmail's crashwrite and toss) is found and
// answered by movra's netmail scan.
#include <gtest/gtest.h>

#include "../e2e/node.h"
#include "msgbase/api.h"
#include "peers.h"

namespace movra_interop {
namespace {

// Runs one FileFix exchange between two programs, once for each message-base format. crashmail
// writes a netmail request into the robot's area, movra's scan answers it, and the test then
// checks the message base, crashmail's own listing (for *.MSG only) and the configuration file.
// The order matters: the configuration and the request must exist before the scan, and the checks
// read what the scan left behind.
class RobotCrashmailTest : public ::testing::TestWithParam<int> {};

TEST_P(RobotCrashmailTest, RequestFromCrashmailIsAnswered) {
  if (std::string why = crashmailMissing(); !why.empty()) GTEST_SKIP() << why;
  int type = GetParam();
  // The same word serves as movra's -b option and as the script's format argument, so both
  // programs work on the same kind of base.
  const char* format = type == msgbase::MSGTYPE_JAM ? "jam" : "msg";
  movra_test::Node node;
  node.line("  robotPassword fixpw")
      .line("outbound $configDir/out")
      .line(std::string("NetmailArea ROBOT $configDir/robot -b ") + format)
      .line("FileArea OPEN $configDir/files/open");
  node.run({"-q"});  // writes the configuration
  std::string base = node.path("robot");
  std::string text = node.path("request.txt");
  movra_test::writeFile(text, "+OPEN\n");
  // The subject carries the robot password set above, and the sender's address is the one the
  // changed FileArea line is expected to gain.
  RunResult written =
      runProgram({"bash", interopFile("interop-crashmail.sh"), "write", format, "netmail", base,
                  "TEXT", text, "FROMNAME", "Ivan Link", "FROMADDR", "2:5020/2", "TONAME",
                  "FileFix", "TOADDR", "2:5020/1", "SUBJECT", "fixpw"});
  ASSERT_EQ(0, written.exitCode) << written.out << written.err;

  movra_test::RunResult r = node.runAsIs({"-q", "scan"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  msgbase::MsgOpenApi({0, 2});
  auto area = msgbase::MsgOpenArea(base, msgbase::MSGAREA_NORMAL, type);
  ASSERT_NE(nullptr, area);
  int replies = 0;
  bool handled = false;
  for (uint32_t n = 1; n <= area->numMsg(); ++n) {
    auto msg = area->openMsg(msgbase::MOPEN_READ, n);
    // Message numbers can have gaps, so one that does not open is passed over.
    if (!msg) continue;
    msgbase::XMSG h;
    std::string body;
    msg->read(&h, 0, msg->textLength(), &body, nullptr);
    // The request counts as handled once its read flag is set.
    if (h.to == "FileFix") handled = (h.attr & msgbase::MSGREAD) != 0;
    if (h.subj == "node change request") {
      ++replies;
      EXPECT_EQ("Ivan Link", h.to);
      EXPECT_NE(std::string::npos, body.find(" OPEN ")) << body;
      EXPECT_NE(std::string::npos, body.find("Added")) << body;
    }
  }
  EXPECT_TRUE(handled);
  // Exactly one reply: none means the request was not answered, two that it was answered twice.
  EXPECT_EQ(1, replies);
  // Lets go of the area before another process reads the same base.
  area.reset();

  // crashmail reads the reply back (it reads our *.MSG fully; its JAM reader is unreliable).
  if (type == msgbase::MSGTYPE_SDM) {
    RunResult listed =
        runProgram({"bash", interopFile("interop-crashmail.sh"), "list", format, "netmail", base});
    ASSERT_EQ(0, listed.exitCode) << listed.err;
    std::string error;
    auto messages = parseCrashmailList(listed.out, &error);
    ASSERT_TRUE(messages) << error;
    // Without this flag a listing that lacks the reply would pass, since the comparisons run only
    // for a matching subject.
    bool seen = false;
    for (const CrashmailMessage& m : *messages) {
      if (m.subject != "node change request") continue;
      seen = true;
      EXPECT_EQ("FileFix", m.from);
      EXPECT_EQ("Ivan Link", m.to);
      EXPECT_EQ("2:5020/1.0", m.origAddr);  // as the script prints addresses
      EXPECT_EQ("2:5020/2.0", m.destAddr);
    }
    EXPECT_TRUE(seen) << listed.out;
  }
  // "+OPEN" must also last beyond the reply: the area was configured without a link, and its line
  // now ends in 2:5020/2.
  EXPECT_NE(std::string::npos, movra_test::readFile(node.path("movra.conf"))
                                   .find("FileArea OPEN $configDir/files/open 2:5020/2"));
}

INSTANTIATE_TEST_SUITE_P(Bases, RobotCrashmailTest,
                         ::testing::Values(msgbase::MSGTYPE_SDM, msgbase::MSGTYPE_JAM),
                         [](const auto& info) {
                           // Gives the two runs readable names, ending in /Msg and /Jam instead of
                           // an index.
                           return std::string(info.param == msgbase::MSGTYPE_JAM ? "Jam" : "Msg");
                         });

}  // namespace
}  // namespace movra_interop
