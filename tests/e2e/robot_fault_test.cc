// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The robot's scan failing or killed at any call: after one more run every request is carried
// out once, in the order the requests came, and answered once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "fault_run.h"
#include "msgbase/api.h"
#include "node.h"
#include "robot_base.h"

namespace movra_test {
namespace {

// The robot's scan of requests from three links whose order matters: -A1 after +A1 undoes it.
class RobotFaultNode {
 public:
  explicit RobotFaultNode(int type) : type_(type) {
    node_.line("  robotPassword pw2")
        .line("outbound $configDir/out")
        .line(std::string("NetmailArea ROBOT $configDir/msg/robot -b ") +
              (type == msgbase::MSGTYPE_JAM ? "jam" : "msg"))
        .line("robotArea ROBOT")
        .line("publicGroups PUB")
        .line("Link 2:5020/3")
        .line("  robotPassword pw3")
        .line("Link 2:5020/4")
        .line("  robotPassword pw4")
        .line("FileArea A1 $configDir/files/a1 -g PUB 2:5020/3")
        .line("FileArea A2 $configDir/files/a2 -g PUB")
        .line("FileArea A3 $configDir/files/a3 -g PUB 2:5020/2 2:5020/4");
    request("2:5020/2", "pw2", "+A1\r%list\r");
    request("2:5020/3", "pw3", "-A1\r");
    request("2:5020/2", "pw2", "-A1\r+A2\r");
    request("2:5020/4", "pw4", "+A1\r-A3\r");
    request("2:5020/2", "pw2", "+A1\r");
    request("2:5020/3", "pw3", "%pause\r");
  }
  Node& node() { return node_; }
  RunResult scan(const std::string& fault, const std::string& countFile = "") {
    RunResult r = runWithFault(node_, {"-q", "scan"}, fault, countFile, !started_);
    started_ = true;
    return r;
  }

  // What differs from every request carried out once, in its order, each answered once; empty
  // when nothing does.
  std::string wrong() const {
    std::string found;
    const std::string config = readFile(node_.path("movra.conf"));
    for (const char* line :
         {"FileArea A1 $configDir/files/a1 -g PUB 2:5020/4 2:5020/2\n",
          "FileArea A2 $configDir/files/a2 -g PUB 2:5020/2\n",
          "FileArea A3 $configDir/files/a3 -g PUB 2:5020/2\n", "Link 2:5020/3\n  pauseFlags 2\n"}) {
      if (config.find(line) == std::string::npos)
        found += " config without \"" + std::string(line) + "\"";
    }
    // The replies in the order of the requests: the link, the subject, what the body holds.
    const std::vector<std::tuple<uint16_t, std::string, std::vector<std::string>>> expected = {
        {2, "FileFix reply: list request", {}},
        {2, "node change request", {row("A1", "Added")}},
        {3, "node change request", {row("A1", "Unlinked")}},
        {2, "node change request", {row("A1", "Unlinked"), row("A2", "Added")}},
        {4, "node change request", {row("A1", "Added"), row("A3", "Unlinked")}},
        {2, "node change request", {row("A1", "Added")}},
        {3, "FileFix reply: node change request", {" System switched to passive\r"}},
    };
    std::vector<StoredMessage> all = storedMessages(node_.path("msg/robot"), type_);
    size_t replies = 0;
    for (const StoredMessage& m : all) {
      if (m.header.from == "Ivan Link") {
        if (!(m.header.attr & msgbase::MSGREAD)) found += " a request unmarked";
        continue;
      }
      if (replies < expected.size()) {
        const auto& [node, subject, holds] = expected[replies];
        bool same = m.header.dest.node == node && m.header.subj == subject;
        for (const std::string& text : holds) same = same && m.body.find(text) != std::string::npos;
        if (!same)
          found += " reply " + std::to_string(replies) + " is " + m.header.subj + " to " +
                   std::to_string(m.header.dest.node);
      }
      ++replies;
    }
    if (replies != expected.size()) found += " " + std::to_string(replies) + " replies";
    return found;
  }

 private:
  static std::string row(const std::string& area, const std::string& status) {
    return " " + area + " " + std::string(49 - area.size(), '.') + "  " + status + "\r";
  }
  void request(const char* from, const char* subject, const std::string& text) {
    ASSERT_TRUE(
        writeRequest(node_.path("msg/robot"), type_, from, "2:5020/1", "FileFix", subject, text));
  }

  int type_;
  Node node_;
  bool started_ = false;
};

// Every call of a scan failing once (ENOSPC, EIO) or killed, for both kinds of message base:
// a run that ends with 0 has carried out and answered every request; after one more run every
// request is carried out once, in its order, and answered once.
TEST(RobotFaultTest, EveryFailingCallOfAScanIsMadeGood) {
  for (int type : {msgbase::MSGTYPE_SDM, msgbase::MSGTYPE_JAM}) {
    std::map<std::string, long> counts;
    {
      RobotFaultNode probe(type);
      const std::string countFile = probe.node().path("counts");
      ASSERT_EQ(0, probe.scan("", countFile).exitCode);
      ASSERT_EQ("", probe.wrong());
      counts = readFaultCounts(countFile);
    }
    int points = 0, nonZeroExits = 0, wrongRuns = 0;
    for (const std::string& fault : faultPoints(counts, {"ENOSPC", "EIO", "kill"})) {
      RobotFaultNode node(type);
      const int code = node.scan(fault).exitCode;
      nonZeroExits += code != 0;
      if (code == 0) {
        const std::string early = node.wrong();
        EXPECT_EQ("", early) << fault << " ended with 0";
        wrongRuns += !early.empty();
      }
      const RunResult clean = node.node().runAsIs({"-q", "scan"});
      const std::string left = node.wrong();
      EXPECT_TRUE(clean.exitCode == 0 && left.empty())
          << fault << ": exit " << clean.exitCode << left;
      wrongRuns += !left.empty();
      ++points;
    }
    std::printf("scan fault points (%s) %d (faulty runs ending non-zero: %d): %d wrong\n",
                type == msgbase::MSGTYPE_JAM ? "JAM" : "*.MSG", points, nonZeroExits, wrongRuns);
  }
}

// A JAM base that cannot be read on in the middle of a scan (through the seam on every platform:
// the shim misses the base's positioned reads) ends the scan there with 71, the requests from
// there left for the next scan, which carries out every request once.
TEST(RobotFaultTest, ARequestThatCannotBeReadWaitsForALaterScan) {
  long reads = 0;
  {
    RobotFaultNode probe(msgbase::MSGTYPE_JAM);
    const std::string countFile = probe.node().path("counts");
    ASSERT_EQ(0, runThroughSeam(probe.node(), {"-q", "scan"}, "", countFile, true).exitCode);
    reads = readFaultCounts(countFile)["read"];
  }
  const std::regex waits(
      "9 FileFix: cannot read (message [0-9]+|the list of messages) in ROBOT; the requests from "
      "there wait for a later scan");
  int waited = 0;
  for (long call = 1; call <= reads; ++call) {
    RobotFaultNode node(msgbase::MSGTYPE_JAM);
    const std::string fault = "read:" + std::to_string(call) + ":EIO";
    const RunResult r = runThroughSeam(node.node(), {"-q", "scan"}, fault, "", true);
    const std::vector<std::string> lines = node.node().log();
    if (std::none_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return std::regex_match(l, waits); })) {
      continue;
    }
    ++waited;
    EXPECT_EQ(71, r.exitCode) << fault;
    ASSERT_EQ(0, node.node().runAsIs({"-q", "scan"}).exitCode) << fault;
    EXPECT_EQ("", node.wrong()) << fault;
  }
  EXPECT_GT(waited, 0);
}

// A configuration edit that cannot be written: the requests are not answered, not marked, and
// the run ends with 71; the next run carries them out.
TEST(RobotFaultTest, AnEditThatCannotBeWrittenIsNotAnswered) {
  int failedEdits = 0;
  for (long call = 1; call <= 8; ++call) {
    RobotFaultNode node(msgbase::MSGTYPE_SDM);
    const std::string fault = "rename:" + std::to_string(call) + ":ENOSPC";
    const RunResult r = node.scan(fault);
    if (!node.node().logged("9 FileFix: cannot change " + node.node().path("movra.conf") + ": " +
                            node.node().path("movra.conf") + ": No space left on device")) {
      continue;
    }
    ++failedEdits;
    EXPECT_EQ(71, r.exitCode) << fault;
    EXPECT_TRUE(node.node().logged("9 FileFix: 6 request(s) in ROBOT wait for a later scan"));
    // No reply, no change of a FileArea line.
    EXPECT_EQ(6u, storedMessages(node.node().path("msg/robot"), msgbase::MSGTYPE_SDM).size());
    EXPECT_NE(std::string::npos, readFile(node.node().path("movra.conf"))
                                     .find("FileArea A1 $configDir/files/a1 -g PUB 2:5020/3\n"));
    // The batch's record waits; status shows whose requests.
    const RunResult status = node.node().runAsIs({"-q", "status", "--json"});
    EXPECT_NE(std::string::npos, status.out.find("\"kind\": \"robot\", \"record\": \"robot-"))
        << status.out;
    EXPECT_NE(std::string::npos,
              status.out.find("\"links\": [\"2:5020/2\", \"2:5020/3\", \"2:5020/4\"]"));
    ASSERT_EQ(0, node.node().runAsIs({"-q", "scan"}).exitCode);
    EXPECT_EQ("", node.wrong()) << fault;
  }
  EXPECT_GT(failedEdits, 0);
}

}  // namespace
}  // namespace movra_test
