// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/post.h"

#include <gtest/gtest.h>

#include "corvane/config_lookup.h"
#include "message_node.h"
#include "test_platform.h"

namespace movra {
namespace {

// Checks how reports are stored by writing them into real message bases in a test directory and
// reading them back. The tests load a small configuration, build a message, pass it to
// storeMessage or postReport, and compare the stored text, the result and the log lines. A
// configuration has to be loaded before a message is built, because the sender's address is taken
// from it.
class PostTest : public movra_test::MessageNodeTest {
 protected:
  std::unique_ptr<corvane::Message> report(const char* areaName) {
    auto m = corvane::makeMessage(config_->addresses[0], config_->addresses[0], "Movra", "All",
                                  "Report", 0, 0);
    // The origin line in the middle matters: the SEEN-BY search begins there, and the two lines
    // behind it are what the area options cut.
    m->text = corvane::createKludges(0, areaName, m->origAddr, m->destAddr, "Movra") +
              "Body\r * Origin: elsewhere (1:1/1)\rSEEN-BY: 5020/1 2\r\x01PATH: 5020/1\r";
    // storeMessage stores no more than textLength characters, so the length has to follow a text
    // that was set by hand.
    m->textLength = static_cast<int>(m->text.size());
    return m;
  }
};

TEST_F(PostTest, SeenByHandlingByArea) {
  load(
      "EchoArea KEEP $configDir/keep\nEchoArea NOSEEN $configDir/noseen -dropSeenBy\n"
      "EchoArea NOTAIL $configDir/notail -b jam -dropSeenByPath\n");
  struct Case {
    const char* area;
    const char* base;
    int type;
    // What must be left behind the origin line. Even the shortest tail keeps one CR, the one that
    // ends the origin line.
    std::string tail;
  } cases[] = {
      {"KEEP", "keep", msgbase::MSGTYPE_SDM, "\rSEEN-BY: 5020/1 2\r\x01PATH: 5020/1\r"},
      {"NOSEEN", "noseen", msgbase::MSGTYPE_SDM, "\r\x01PATH: 5020/1\r"},
      {"NOTAIL", "notail", msgbase::MSGTYPE_JAM, "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    auto m = report(c.area);
    corvane::MessageArea* area = corvane::getArea(*config_, c.area);
    EXPECT_EQ(1, storeMessage(*context_, *area, *m, 1, msgbase::MSGLOCAL));
    auto stored = messages(c.base, c.type | msgbase::MSGTYPE_ECHO);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ("Body\r * Origin: elsewhere (1:1/1)" + c.tail, stored[0].body);
    // The AREA line was stripped before the text was split, so it must not turn up among the
    // kludges either.
    EXPECT_EQ(std::string::npos, stored[0].control.find("AREA:"));
    EXPECT_EQ(msgbase::MSGLOCAL, stored[0].header.attr & msgbase::MSGLOCAL);
  }
}

TEST_F(PostTest, OriginLineAndWhereReportsGo) {
  load(
      "EchoArea ANN $configDir/ann\nEchoArea NOBASE passthrough\n"
      "NetmailArea NETMAIL $configDir/net\n");
  // An empty origin text leaves both blanks of the format around it, which is why two blanks stand
  // before the address in the text expected below.
  config_->originLine.clear();
  auto m = corvane::makeMessage(config_->addresses[0], config_->addresses[0], "Movra", "All",
                                "Report", 0, 0);
  m->text = "AREA:ANN\rHello\r";
  finishReport(*context_, *m, "ANN");
  EXPECT_EQ(PostResult::kPosted, postReport(*context_, *m, "ANN"));
  auto stored = messages("ann", msgbase::MSGTYPE_SDM | msgbase::MSGTYPE_ECHO);
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ("Hello\r \r--- Movra 1.0.0-stable/lnx\r * Origin:  (2:5020/1)\r", stored[0].body);
  EXPECT_EQ(1, corvane::getArea(*config_, "ANN")->hasNewMessages);

  // Two ways to the same result: NOBASE is found but is a passthrough area, while UNKNOWN falls
  // back to a BadArea that this configuration does not have.
  for (const char* nowhere : {"NOBASE", "UNKNOWN"}) {
    auto lost = report(nowhere);
    EXPECT_EQ(PostResult::kNotStored, postReport(*context_, *lost, nowhere));
  }
  // Nothing is stored, and the log says why.
  EXPECT_EQ((std::vector<std::string>{
                "7 Post report message to ANN area",
                "9 Can't put message to passthrough area NOBASE!",
                "9 No EchoArea UNKNOWN and no BadArea: the report is not posted",
            }),
            logLines());

  // Called directly, storeMessage logs the same line itself, so the message does not depend on
  // postReport.
  auto passthrough = report("NOBASE");
  EXPECT_EQ(0, storeMessage(*context_, *corvane::getArea(*config_, "NOBASE"), *passthrough, 1, 0));
  EXPECT_EQ("9 Can't put message to passthrough area NOBASE!", logLines().back());
}

TEST_F(PostTest, AreaThatCannotBeOpenedIsLogged) {
  // A plain file stands where the path needs a directory, so the base can be neither opened nor
  // created.
  movra_test::writeFile(dir_.file("blocked"), "a file where the area's directory should be");
  load("EchoArea BLOCKED $configDir/blocked/area\n");
  auto m = report("BLOCKED");
  EXPECT_EQ(0, storeMessage(*context_, *corvane::getArea(*config_, "BLOCKED"), *m, 1, 0));
  EXPECT_EQ("9 Could not open/create EchoArea " + dir_.file("blocked/area") + "!",
            logLines().back());
}

}  // namespace
}  // namespace movra
