// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The FileFix robot as links use it: requests by netmail, replies in the robot area.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <filesystem>

#include "msgbase/api.h"
#include "msgbase/control.h"
#include "node.h"
#include "robot_base.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

using Stored = StoredMessage;

class RobotTest : public ::testing::TestWithParam<int> {
 protected:
  // The starting point the tests count on: OPEN has only 2:5020/3, MINE has both links, CLOSED is
  // in a group that publicGroups does not name. The robot password is in mixed case here while the
  // requests send "secret", so a match must ignore case.
  RobotTest() {
    const char* type = GetParam() == msgbase::MSGTYPE_JAM ? "jam" : "msg";
    node_.line("  robotPassword SeCrEt")
        .line("  ticPassword tic2")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("address 2:5020/10")
        .line(std::string("NetmailArea ROBOT $configDir/msg/robot -b ") + type)
        .line("robotArea ROBOT")
        .line("publicGroups PUB")
        .line("Link 2:5020/3")
        .line("  robotPassword other")
        .line("  ticPassword tic3")
        .line("FileArea OPEN $configDir/files/open -g PUB -d \"Open area\" 2:5020/3")
        .line("FileArea CLOSED $configDir/files/closed -g STAFF 2:5020/3")
        .line("FileArea MINE $configDir/files/mine -g PUB 2:5020/2 2:5020/3");
    // This process opens the base directly, so the API is set up before request() or messages()
    // needs it.
    msgbase::MsgOpenApi({0, 2});
  }

  // The path of the NetmailArea line above, so that the tests and the binary work on the same
  // base.
  std::string base() const { return node_.path("msg/robot"); }

  // A request from `from` to the robot at `to`.
  void request(const char* from, const char* to, const char* toName, const char* subject,
               const std::string& text) {
    ASSERT_TRUE(writeRequest(base(), GetParam(), from, to, toName, subject, text));
  }

  std::vector<Stored> messages() { return storedMessages(base(), GetParam()); }
  std::vector<Stored> replies() {
    std::vector<Stored> found;
    for (const Stored& s : messages()) {
      if (s.header.from != "Ivan Link") found.push_back(s);
    }
    return found;
  }

  Node node_;
};

// One request mixes queries and changes: the list gets a reply of its own, while the results of
// +OPEN and -MINE share the second one. The replies come from the name the request was addressed
// to, here AllFix.
TEST_P(RobotTest, ListAddRemoveInOneRequest) {
  request("2:5020/2", "2:5020/1", "AllFix", "secret", "%list\r+OPEN\r%help\r-MINE\r---\r");
  RunResult r = node_.run({"-q", "scan"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  auto all = messages();
  // Guards the indexing below: the request and its two replies make three.
  ASSERT_GE(all.size(), 3u);
  EXPECT_TRUE(all[0].header.attr & msgbase::MSGREAD);  // the request is marked handled
  auto answers = replies();
  ASSERT_EQ(2u, answers.size());  // list, then the combined reply (no help file configured)
  EXPECT_EQ("FileFix reply: list request", answers[0].header.subj);
  EXPECT_EQ("AllFix", answers[0].header.from);
  EXPECT_EQ("Ivan Link", answers[0].header.to);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 2, 0}), answers[0].header.dest);
  EXPECT_EQ("node change request", answers[1].header.subj);
  const std::string& body = answers[1].body;
  EXPECT_NE(std::string::npos, body.find(" OPEN " + std::string(45, '.') + "  Added\r")) << body;
  EXPECT_NE(std::string::npos, body.find(" MINE " + std::string(45, '.') + "  Unlinked\r"));
  std::string config = readFile(node_.path("movra.conf"));
  EXPECT_NE(std::string::npos,
            config.find("FileArea OPEN $configDir/files/open -g PUB -d \"Open area\" 2:5020/3 "
                        "2:5020/2\n"));
  EXPECT_NE(std::string::npos,
            config.find("FileArea MINE $configDir/files/mine -g PUB 2:5020/3\n"));
  EXPECT_TRUE(node_.logged("8 FileFix: sucessfully done for 2:5020/2"));

  // Handled once: a second scan leaves it alone.
  ASSERT_EQ(0, node_.runAsIs({"-q", "scan"}).exitCode);
  // A request taken up again would have added replies to these two.
  EXPECT_EQ(2u, replies().size());
}

// The requests of one scan change the configuration as if each had been carried out on its
// own, one after another, and each gets its reply and is marked received.
TEST_P(RobotTest, RequestsOfOneScanEditAsOneAfterAnother) {
  request("2:5020/2", "2:5020/1", "FileFix", "secret", "+OPEN\r-MINE\r");
  request("2:5020/3", "2:5020/1", "FileFix", "other", "-OPEN\r");
  request("2:5020/2", "2:5020/1", "FileFix", "secret", "-OPEN\r+MINE\r");
  ASSERT_EQ(0, node_.run({"-q", "scan"}).exitCode);
  std::string config = readFile(node_.path("movra.conf"));
  // 2:5020/2 was added, 2:5020/3 removed, then 2:5020/2 removed again, so the line ends with no
  // link at all.
  EXPECT_NE(std::string::npos,
            config.find("FileArea OPEN $configDir/files/open -g PUB -d \"Open area\"\n"))
      << config;
  // 2:5020/2 stood first at the start; removed and added again, it now comes last.
  EXPECT_NE(std::string::npos,
            config.find("FileArea MINE $configDir/files/mine -g PUB 2:5020/3 2:5020/2\n"));
  auto all = messages();
  // Three requests, then their three replies: the reply to request i is at index 3 + i.
  ASSERT_EQ(6u, all.size());
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(all[i].header.attr & msgbase::MSGREAD) << i;
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 2, 0}), all[3].header.dest);
  EXPECT_NE(std::string::npos, all[3].body.find(" OPEN " + std::string(45, '.') + "  Added\r"));
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 3, 0}), all[4].header.dest);
  EXPECT_NE(std::string::npos, all[5].body.find(" MINE " + std::string(45, '.') + "  Added\r"));
}

// More requests than the scan holds back at once: all are answered and marked, in order.
TEST_P(RobotTest, ALongScanIsCarriedOutInBatches) {
  const int kRequests = 501;
  for (int i = 0; i < kRequests; ++i) {
    // Adding and removing alternate, so each status depends on the request before it; one carried
    // out of order would report something else.
    request("2:5020/2", "2:5020/1", "FileFix", "secret", i % 2 ? "-OPEN\r" : "+OPEN\r");
  }
  ASSERT_EQ(0, node_.run({"-q", "scan"}).exitCode);
  auto all = messages();
  ASSERT_EQ(2u * kRequests, all.size());
  for (int i = 0; i < kRequests; ++i) {
    EXPECT_TRUE(all[i].header.attr & msgbase::MSGREAD) << i;
    const char* status = i % 2 ? "  Unlinked\r" : "  Added\r";
    // The requests were all stored before the scan, so the reply to request i is at 501 + i.
    EXPECT_NE(std::string::npos,
              all[kRequests + i].body.find(" OPEN " + std::string(45, '.') + status))
        << i;
  }
  // An odd count: the last request subscribed.
  EXPECT_NE(std::string::npos, readFile(node_.path("movra.conf")).find("2:5020/3 2:5020/2\n"));
}

// Other programs start a JAM base's numbers high (BaseMsgNum): the scan starts there, not at 1.
TEST_P(RobotTest, JamBaseNumberedFromHigh) {
  if (GetParam() != msgbase::MSGTYPE_JAM) GTEST_SKIP() << "a JAM header";
  request("2:5020/2", "2:5020/1", "FileFix", "secret", "+OPEN\r");
  std::string jhr = readFile(base() + ".jhr");
  const uint32_t baseMsgNum = 0x100000;
  for (int i = 0; i < 4; ++i) jhr[20 + i] = static_cast<char>(baseMsgNum >> (8 * i));
  writeFile(base() + ".jhr", jhr);
  ASSERT_EQ(0, node_.run({"-q", "scan"}).exitCode);
  auto all = messages();
  ASSERT_EQ(2u, all.size());
  EXPECT_TRUE(all[0].header.attr & msgbase::MSGREAD);
  EXPECT_EQ("node change request", all[1].header.subj);
  EXPECT_NE(std::string::npos, readFile(node_.path("movra.conf")).find("2:5020/3 2:5020/2\n"));
}

// The first two requests are refused with a reply. The last two are not for the robot: they get no
// reply and stay unread.
TEST_P(RobotTest, StrangersAndWrongPasswordsAreRefused) {
  request("2:5020/99", "2:5020/1", "FileFix", "any", "+OPEN\r");
  request("2:5020/2", "2:5020/1", "filemgr", "wrong", "+OPEN\r");
  request("2:5020/2", "2:5020/10", "FileFix", "secret", "+OPEN\r");  // not the link's address
  request("2:5020/2", "2:5020/1", "areafix", "secret", "+OPEN\r");   // not a robot name
  ASSERT_EQ(0, node_.run({"-q", "scan"}).exitCode);
  auto answers = replies();
  ASSERT_EQ(2u, answers.size());
  EXPECT_EQ("security violation", answers[0].header.subj);
  // Position 0 means that the body begins with this text, not merely that it holds it.
  EXPECT_EQ(0u, answers[0].body.find(" \r your system is unknown\r"));
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 99, 0}), answers[0].header.dest);
  EXPECT_EQ(0u, answers[1].body.find(" \r password error\r"));
  // MINE names the two links in the other order, so this text could only come from 2:5020/2 having
  // been added to OPEN.
  EXPECT_EQ(std::string::npos, readFile(node_.path("movra.conf")).find("2:5020/3 2:5020/2"));
  for (const auto& line : node_.log()) {
    // Neither the password as it was sent nor as it is configured may show up in the log.
    EXPECT_EQ(std::string::npos, line.find("secret"));
    EXPECT_EQ(std::string::npos, line.find("SeCrEt"));
  }
  auto all = messages();
  EXPECT_FALSE(all[2].header.attr & msgbase::MSGREAD);  // another address: left alone
  EXPECT_FALSE(all[3].header.attr & msgbase::MSGREAD);
}

// The file comes from 2:5020/3 in the same run that carries out the request, and toss even stands
// before scan in the arguments. The subscription has to count for it all the same.
TEST_P(RobotTest, SubscribedInTheSameRunGetsTheFile) {
  request("2:5020/2", "2:5020/1", "FileFix", "secret", "+OPEN\r");
  node_.receive("in", "t.tic", "NEW.ZIP", "new", "OPEN", "From 2:5020/3\r\nPw tic3\r\n");
  ASSERT_EQ(0, node_.run({"-q", "toss", "scan"}).exitCode);
  // The flow file is named by net and node in hexadecimal: 5020 is 139c, node 2 is 0002.
  EXPECT_TRUE(fs::exists(node_.path("out/139c0002.flo")));
}

// ffix does the request from the command line, with no netmail behind it, so the reply is the only
// message that replies() finds. An unknown link is logged, but the exit code stays 0.
TEST_P(RobotTest, CommandLineRequest) {
  ASSERT_EQ(0, node_.run({"-q", "ffix", "2:5020/2", "+OPEN"}).exitCode);
  auto answers = replies();
  ASSERT_EQ(1u, answers.size());
  EXPECT_EQ("node change request", answers[0].header.subj);
  EXPECT_NE(std::string::npos, readFile(node_.path("movra.conf")).find("2:5020/3 2:5020/2\n"));
  ASSERT_EQ(0, node_.runAsIs({"-q", "ffix", "2:5020/77", "+OPEN"}).exitCode);
  EXPECT_TRUE(node_.logged("A FileFix: no such link in config: 2:5020/77!"));
}

TEST_P(RobotTest, HostileRequestsDoNotHurt) {
  // One line of 2 MiB, then control bytes and masks. The length 6 is given because the literal
  // starts with a NUL, which would otherwise end it at once.
  std::string text = std::string(2 << 20, 'x') + "\r" + std::string("\0\x01\xff*?\r", 6) + "+*\r";
  for (int i = 0; i < 2000; ++i) text += "-NOSUCH" + std::to_string(i) + "\r";
  request("2:5020/2", "2:5020/1", "FileFix", "secret", text);
  ASSERT_EQ(0, node_.run({"-q", "scan"}).exitCode);
  std::string config = readFile(node_.path("movra.conf"));
  EXPECT_EQ(std::string::npos, config.find("xxxx"));
  EXPECT_EQ(std::string::npos, config.find("NOSUCH"));
  // More than 2000 bad lines still make a single reply, not one for each line.
  EXPECT_EQ(1u, replies().size()) << ::testing::PrintToString(node_.log());
}

#ifndef _WIN32  // the run's peak comes from wait4's resource usage, which Windows has not
// A batch holds what it needs to mark its requests, not the requests whole: a link's netmail may
// be as big as a message base takes.
TEST_P(RobotTest, BigRequestsAreNotHeldForTheWholeBatch) {
  const int kRequests = 24;
  const std::string text = std::string(8 << 20, 'x') + "\r";
  for (int i = 0; i < kRequests; ++i) request("2:5020/99", "2:5020/1", "FileFix", "any", text);
  // A spawned run's peak counts from this process's peak so far.
  struct rusage before = {}, usage = {};
  // Taken after the requests are written, since building and storing them raises this process's
  // own peak.
  ASSERT_EQ(0, getrusage(RUSAGE_SELF, &before));
  const int pid = node_.start({"-q", "scan"});
  int status = 0;
  // Waits in place of node_.wait, because wait4 also hands over the resource usage of just this
  // child.
  ASSERT_EQ(pid, wait4(pid, &status, 0, &usage));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#ifndef __SANITIZE_ADDRESS__  // its allocator keeps what is freed: the peak says nothing there
  // The requests are 192 MiB.
  EXPECT_LT(usage.ru_maxrss, before.ru_maxrss + (128 << 10)) << "KiB at the peak";
#endif
  auto all = messages();
  // The sender is no configured link, so each of the 24 requests has one refusal: 48 messages.
  ASSERT_EQ(2u * kRequests, all.size());
  for (int i = 0; i < kRequests; ++i) EXPECT_TRUE(all[i].header.attr & msgbase::MSGREAD) << i;
}
#endif

INSTANTIATE_TEST_SUITE_P(Bases, RobotTest,
                         ::testing::Values(msgbase::MSGTYPE_SDM, msgbase::MSGTYPE_JAM),
                         [](const auto& info) {
                           // GoogleTest puts this at the end of the test name, as in
                           // Bases/RobotTest.CommandLineRequest/Jam; it has to be unique for each
                           // value.
                           return std::string(info.param == msgbase::MSGTYPE_JAM ? "Jam" : "Msg");
                         });

}  // namespace
}  // namespace movra_test
