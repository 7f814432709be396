#include "announce/post.h"

#include <gtest/gtest.h>

#include "announce/annfile.h"
#include "corvane/config_lookup.h"
#include "message_node.h"

namespace movra {
namespace {

class PostTest : public movra_test::MessageNodeTest {
 protected:
  std::unique_ptr<corvane::Message> report(const char* areaName) {
    auto m = corvane::makeMessage(config_->addresses[0], config_->addresses[0], "Movra", "All",
                                  "Report", 0, 0);
    m->text = corvane::createKludges(0, areaName, m->origAddr, m->destAddr, "Movra") +
              "Body\r * Origin: elsewhere (1:1/1)\rSEEN-BY: 5020/1 2\r\x01PATH: 5020/1\r";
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
    EXPECT_EQ(std::string::npos, stored[0].control.find("AREA:"));
    EXPECT_EQ(msgbase::MSGLOCAL, stored[0].header.attr & msgbase::MSGLOCAL);
  }
}

TEST_F(PostTest, OriginLineAndWhereReportsGo) {
  load(
      "EchoArea ANN $configDir/ann\nEchoArea NOBASE passthrough\n"
      "NetmailArea NETMAIL $configDir/net\n");
  config_->originLine.clear();
  auto m = corvane::makeMessage(config_->addresses[0], config_->addresses[0], "Movra", "All",
                                "Report", 0, 0);
  m->text = "AREA:ANN\rHello\r";
  m->textLength = static_cast<int>(m->text.size());
  postReport(*context_, *m, "ANN");
  auto stored = messages("ann", msgbase::MSGTYPE_SDM | msgbase::MSGTYPE_ECHO);
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ("Hello\r \r--- Movra 1.0.0-stable/lnx\r * Origin:  (2:5020/1)\r", stored[0].body);
  EXPECT_EQ(1, corvane::getArea(*config_, "ANN")->hasNewMessages);

  for (const char* nowhere : {"NOBASE", "UNKNOWN"}) {
    auto lost = report(nowhere);
    postReport(*context_, *lost, nowhere);
  }
  // Nothing is stored, and the log says why.
  EXPECT_EQ((std::vector<std::string>{
                "7 Post report message to ANN area",
                "9 Can't put message to passthrough area NOBASE!",
                "9 No EchoArea UNKNOWN and no BadArea: the report is not posted",
            }),
            logLines());

  auto passthrough = report("NOBASE");
  EXPECT_EQ(0, storeMessage(*context_, *corvane::getArea(*config_, "NOBASE"), *passthrough, 1, 0));
  EXPECT_EQ("9 Can't put message to passthrough area NOBASE!", logLines().back());
}

TEST_F(PostTest, AreaThatCannotBeOpenedIsLogged) {
  movra_test::writeFile(dir_.file("blocked"), "a file where the area's directory should be");
  load("EchoArea BLOCKED $configDir/blocked/area\n");
  auto m = report("BLOCKED");
  EXPECT_EQ(0, storeMessage(*context_, *corvane::getArea(*config_, "BLOCKED"), *m, 1, 0));
  EXPECT_EQ("9 Could not open/create EchoArea " + dir_.file("blocked/area") + "!",
            logLines().back());
}

TEST_F(PostTest, AnnouncementLists) {
  load("");
  std::string files = dir_.file("new.txt");
  corvane::Addr origin;
  corvane::string2addr("2:222/2.3", &origin);
  ASSERT_EQ(0, appendAnnFile(*config_, files, "A.ZIP", 1234, "NODELIST", origin, {"one", "two"}));
  ASSERT_EQ(0, appendAnnFile(*config_, files, "B.ZIP", 5, std::string(30, 'X'), origin, {}));
  std::string dashes(67, '-');
  EXPECT_EQ(
      "File             Size         Area                 Origin\n"
      "---------------- ------------ -------------------- ----------------\n"
      "A.ZIP            1234         NODELIST             2:222/2.3\none\ntwo\n" +
          dashes + "\n" + "B.ZIP            5            " + std::string(30, 'X') + " 2:222/2.3\n" +
          dashes + "\n",
      movra_test::readFile(files));

  std::string areas = dir_.file("areas.txt");
  movra_test::writeFile(areas, "");  // an existing empty file gets no header
  ASSERT_EQ(0, appendAnnFechoFile(areas, "NEW.AREA", "2:5020/2"));
  EXPECT_EQ("Created  NEW.AREA" + std::string(44, ' ') + " 2:5020/2\n",
            movra_test::readFile(areas));
  std::string fresh = dir_.file("fresh.txt");
  ASSERT_EQ(0, appendAnnFechoFile(fresh, "X", "1:2/3"));
  EXPECT_EQ("Action   Name" + std::string(49, ' ') + "By\n" + std::string(79, '-') +
                "\nCreated  X" + std::string(51, ' ') + " 1:2/3\n",
            movra_test::readFile(fresh));
  // A new list whose header and entry a power cut left as NUL bytes is written as new.
  std::string torn = dir_.file("torn.txt");
  movra_test::writeFile(torn, std::string(90, '\0'));
  ASSERT_EQ(0, appendAnnFechoFile(torn, "X", "1:2/3"));
  EXPECT_EQ(movra_test::readFile(fresh), movra_test::readFile(torn));
  EXPECT_EQ(1, appendAnnFechoFile(dir_.file("no/such/dir/x.txt"), "X", "1:2/3"));
}

}  // namespace
}  // namespace movra
