// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/uplink.h"

#include <gtest/gtest.h>

#include "corvane/config_lookup.h"
#include "corvane/config_reader.h"
#include "filefix/reply.h"
#include "message_node.h"

namespace movra {
namespace {

using movra_test::readFile;
using movra_test::writeFile;

class UplinkTest : public movra_test::MessageNodeTest {
 protected:
  // The requester 2:5020/2 has group A. Uplinks with forwardRequests: 2:5020/3 (priority 2,
  // its own robot name and password) and 2:5020/4 (priority 1, its own base directory), both with
  // lists; 2:5020/5 (priority 3, group B, no list). 2:5020/6 has a list but forwards nothing.
  void loadNode(const std::string& extra = "") {
    writeFile(dir_.file("up3.lst"), "NODELIST Zone 2 nodelist\nFIDONEWS FidoNews weekly\n");
    writeFile(dir_.file("up4.lst"), "nodelist Nodelist from four\nOTHER\n");
    writeFile(dir_.file("up6.lst"), "NEVER asked\n");
    load(
        "  accessGroups A\n"
        "Link 2:5020/3\n  forwardRequests\n  forwardRequestPriority 2\n"
        "  forwardFileRequestFile $configDir/up3.lst\n"
        "  robotName AllFix\n  robotPassword UpPass\n"
        "Link 2:5020/4\n  forwardRequests\n  forwardRequestPriority 1\n"
        "  forwardFileRequestFile $configDir/up4.lst\n"
        "  autoCreateBaseDir $configDir/up4files\n"
        "Link 2:5020/5\n  forwardRequests\n  forwardRequestPriority 3\n  linkGroup B\n"
        "Link 2:5020/6\n  forwardFileRequestFile $configDir/up6.lst\n"
        "NetmailArea NET $configDir/net\n"
        "robotArea NET\n"
        "FileArea LOCAL $configDir/files/local 2:5020/3\n" +
        extra);
    configBefore_ = readFile(dir_.file("c.conf"));
  }
  corvane::Link& link(size_t i) { return config_->links[i]; }
  corvane::Link& requester() { return link(0); }

  // What was appended to the configuration file.
  std::string configAdded() { return readFile(dir_.file("c.conf")).substr(configBefore_.size()); }
  // The pending request's text without its kludge lines.
  static std::string requestLines(const corvane::Link& uplink) {
    const std::string& text = uplink.pendingRequest->text;
    std::string lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\r', start)) != std::string::npos; start = end + 1) {
      if (text[start] != '\x01') lines += text.substr(start, end + 1 - start);
    }
    return lines;
  }
  ForwardRequestResult forward(const std::string& name) {
    std::string areaName = name;
    return forwardRequest(*context_, areaName, requester());
  }

  std::string configBefore_;
};

TEST_F(UplinkTest, FirstUplinkByPriorityThatOffersTheArea) {
  loadNode();
  std::string areaName = "NodeList";
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded,
            forwardRequest(*context_, areaName, requester()));
  EXPECT_EQ("nodelist", areaName);  // as the new area was named
  // Only 2:5020/4, the lower priority number, is asked, and the area is made at once, passing
  // its files through to the requester.
  EXPECT_FALSE(link(1).pendingRequest);
  ASSERT_TRUE(link(2).pendingRequest);
  EXPECT_EQ("+nodelist\r", requestLines(link(2)));
  EXPECT_EQ(
      "FileArea nodelist passthrough -a 2:5020/1 -d \"Nodelist from four\" 2:5020/4 2:5020/2\n",
      configAdded());
  corvane::FileArea* area = corvane::getFileArea(*config_, "NODELIST");
  ASSERT_NE(nullptr, area);
  ASSERT_EQ(2u, area->subscribers.size());
  EXPECT_EQ(&link(2), area->subscribers[0].link());
  EXPECT_EQ(&requester(), area->subscribers[1].link());
  EXPECT_EQ(dir_.file("up4files/"), link(2).autoCreateBaseDir);  // put back

  // FIDONEWS only 2:5020/3 offers.
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("FIDONEWS"));
  ASSERT_TRUE(link(1).pendingRequest);
  EXPECT_EQ("+fidonews\r", requestLines(link(1)));
  EXPECT_EQ("+nodelist\r", requestLines(link(2)));
}

TEST_F(UplinkTest, RequestNetmailToTheUplinkRobot) {
  loadNode();
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("FIDONEWS"));
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("NODELIST"));
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("OTHER"));
  const corvane::Message& toFour = *link(2).pendingRequest;
  EXPECT_EQ(0u, toFour.text.find("\x01INTL 2:5020/4 2:5020/1\r\x01MSGID: 2:5020/1 "));
  EXPECT_NE(std::string::npos, toFour.text.find("\x01PID: Movra 1.0.0-stable/lnx\r"));
  // Two areas for one uplink: one netmail with two lines, written after the request.
  EXPECT_EQ("+nodelist\r+other\r", requestLines(link(2)));

  flushUplinkRequests(*robot_);
  auto stored = messages("net", msgbase::MSGTYPE_SDM);
  ASSERT_EQ(2u, stored.size());
  EXPECT_EQ("Jane Sysop", stored[0].header.from);
  EXPECT_EQ("AllFix", stored[0].header.to);
  EXPECT_EQ("UpPass", stored[0].header.subj);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 1, 0}), stored[0].header.orig);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 3, 0}), stored[0].header.dest);
  EXPECT_EQ("+fidonews\r \r--- Movra 1.0.0-stable/lnx Filefix\r", stored[0].body);
  EXPECT_EQ("filefix", stored[1].header.to);
  EXPECT_EQ("", stored[1].header.subj);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 4, 0}), stored[1].header.dest);
  EXPECT_EQ("+nodelist\r+other\r \r--- Movra 1.0.0-stable/lnx Filefix\r", stored[1].body);
  // No password of the uplink in the log.
  for (const std::string& line : logLines()) EXPECT_EQ(std::string::npos, line.find("UpPass"));
}

TEST_F(UplinkTest, RobotNameDefaultsToFilefix) {
  loadNode();
  link(1).robotName.clear();
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("FIDONEWS"));
  EXPECT_EQ("filefix", link(1).pendingRequest->toName);
  EXPECT_EQ("UpPass", link(1).pendingRequest->subject);
}

TEST_F(UplinkTest, NoUplinkOffersOrNoneMayBeAsked) {
  loadNode();
  struct Case {
    const char* name;
    ForwardRequestResult result;
  } cases[] = {
      // Both lists are consulted, and the uplink without list needs group B.
      {"NOWHERE", ForwardRequestResult::kNoUplinkOffers},
      {"NEVER", ForwardRequestResult::kNoUplinkOffers},
      // A mask is never asked for, nor made into an area.
      {"NODE*", ForwardRequestResult::kNoUplinkOffers},
      {"*", ForwardRequestResult::kNoUplinkOffers},
      {"NODELIS?", ForwardRequestResult::kNoUplinkOffers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, forward(c.name));
  }
  for (corvane::Link& l : config_->links) EXPECT_FALSE(l.pendingRequest);
  EXPECT_EQ("", configAdded());

  // Without those two, only the uplink of group B is left, which the requester may not use.
  link(1).forwardRequests = 0;
  link(2).forwardRequests = 0;
  EXPECT_EQ(ForwardRequestResult::kNoUplinkToAsk, forward("NOWHERE"));
  for (corvane::Link& l : config_->links) l.forwardRequests = 0;
  EXPECT_EQ(ForwardRequestResult::kNoUplinkToAsk, forward("NODELIST"));
  EXPECT_EQ("", configAdded());
}

TEST_F(UplinkTest, UplinkWithoutListCarriesEveryAreaButNoMask) {
  loadNode();
  requester().accessGroups.push_back("B");
  link(1).forwardRequests = 0;
  link(2).forwardRequests = 0;
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("ANYTHING"));
  EXPECT_EQ("+anything\r", requestLines(link(3)));
  EXPECT_EQ("FileArea anything passthrough -a 2:5020/1 -g B 2:5020/5 2:5020/2\n", configAdded());

  EXPECT_EQ(ForwardRequestResult::kNoUplinkToAsk, forward("ANY*"));
  EXPECT_EQ(ForwardRequestResult::kNoUplinkToAsk, forward("?"));
  EXPECT_EQ("+anything\r", requestLines(link(3)));
  EXPECT_EQ(1u, movra_test::splitLines(configAdded()).size());

  // A name that cannot be written into the configuration: no area, the uplink is asked anyway.
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("BAD\"NAME"));
  EXPECT_EQ("+anything\r+BAD\"NAME\r", requestLines(link(3)));
  EXPECT_EQ(1u, movra_test::splitLines(configAdded()).size());
}

// A downlink names the area: whatever it holds, the created line reads back as that name, or no
// line is written.
TEST_F(UplinkTest, RequestedNamesCannotBreakTheConfiguration) {
  loadNode();
  // The one uplink without a list, which carries every area.
  requester().accessGroups.push_back("B");
  link(1).forwardRequests = 0;
  link(2).forwardRequests = 0;
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("Games$5"));
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forward("#${HOME}"));
  EXPECT_EQ(
      "FileArea \"games$$5\" passthrough -a 2:5020/1 -g B 2:5020/5 2:5020/2\n"
      "FileArea \"#$${home}\" passthrough -a 2:5020/1 -g B 2:5020/5 2:5020/2\n",
      configAdded());
  // The uplink is still asked, but "..", "." and a name with a separator create nothing here.
  for (const char* name : {"..", ".", "a/b"}) {
    SCOPED_TRACE(name);
    const std::string before = readFile(dir_.file("c.conf"));
    forward(name);
    EXPECT_EQ(before, readFile(dir_.file("c.conf")));
  }
  std::unique_ptr<corvane::Config> reread;
  std::string err;
  ASSERT_EQ(corvane::ConfigStatus::kOk, corvane::readConfig(dir_.file("c.conf"), &reread, &err))
      << err;
  EXPECT_NE(nullptr, corvane::getFileArea(*reread, "games$5"));
  EXPECT_NE(nullptr, corvane::getFileArea(*reread, "#${home}"));
}

TEST_F(UplinkTest, BaseDirectoryOfTheNewArea) {
  struct Case {
    const char* extra;
    bool ourRequester;
    std::string line;
  } cases[] = {
      {"", false,
       "FileArea nodelist passthrough -a 2:5020/1 -d \"Nodelist from four\" 2:5020/4 "
       "2:5020/2\n"},
      {"keepRequestedAreas\n", false,
       "FileArea nodelist $configDir/up4files/nodelist -a 2:5020/1 -d \"Nodelist from four\" "
       "2:5020/4 2:5020/2\n"},
      // Our own request: the area is made like any other area of the uplink.
      {"Link 2:5020/1.5\n", true,
       "FileArea nodelist $configDir/up4files/nodelist -a 2:5020/1 -d \"Nodelist from four\" "
       "2:5020/4 2:5020/1.5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    loadNode(c.extra);
    corvane::Link& from = c.ourRequester ? config_->links.back() : requester();
    std::string areaName = "NODELIST";
    EXPECT_EQ(ForwardRequestResult::kRequestForwarded, forwardRequest(*context_, areaName, from));
    std::string line = c.line;
    size_t var = line.find("$configDir/");
    if (var != std::string::npos) {
      const size_t end = line.find(' ', var);
      line.replace(
          var, end - var,
          movra_test::nativePath(dir_.path().string() + line.substr(var + 10, end - var - 10)));
    }
    EXPECT_EQ(line, configAdded());
    EXPECT_EQ(dir_.file("up4files/"), link(2).autoCreateBaseDir);
    ASSERT_NE(nullptr, corvane::getFileArea(*config_, "nodelist"));
    TearDown();
  }
}

TEST_F(UplinkTest, AreaThatCannotBeWrittenIsAFailure) {
  loadNode("keepRequestedAreas\n");
  link(2).autoCreateNestedDirs = true;  // its directory is made before the line is written
  writeFile(dir_.file("up4files"), "a file where the base directory should be\n");
  std::string areaName = "NODELIST";
  EXPECT_EQ(ForwardRequestResult::kRequestForwarded,
            forwardRequest(*context_, areaName, requester()));
  ASSERT_TRUE(link(2).pendingRequest);
  EXPECT_EQ("+nodelist\r", requestLines(link(2)));
  EXPECT_EQ("", configAdded());
  EXPECT_EQ(nullptr, corvane::getFileArea(*config_, "nodelist"));
  EXPECT_EQ(1, context_->failures);
}

TEST_F(UplinkTest, AreaConfiguredHereIsOnlyAsked) {
  loadNode();
  std::string areaName = "local";
  addUplinkRequest(*context_, areaName, "desc", link(2), requester());
  EXPECT_EQ("local", areaName);
  EXPECT_EQ("+local\r", requestLines(link(2)));
  EXPECT_EQ("", configAdded());
  // A mask is refused here too.
  areaName = "LOC*";
  addUplinkRequest(*context_, areaName, "", link(2), requester());
  EXPECT_EQ("+local\r", requestLines(link(2)));
  EXPECT_EQ("", configAdded());
}

}  // namespace
}  // namespace movra
