// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What a power cut leaves of our files. The text files we append lines to, ending in NUL bytes
// or half a line: cut back to their last whole line before anything is appended, the cut
// logged. A message base an announcement goes to, without its header: made new when it held
// nothing, else named and left alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "msgbase/api.h"
#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

std::string nulBytes(size_t n) {
  return std::string(n, '\0');
}

// Every flow file, TIC file, files.bbs and log of the node: no NUL byte, a line end last.
void expectWholeLines(const Node& node) {
  for (const auto& e : fs::recursive_directory_iterator(node.path(""))) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() ||
        (ext != ".flo" && ext != ".tic" && ext != ".bbs" && ext != ".log")) {
      continue;
    }
    const std::string text = readFile(e.path());
    EXPECT_EQ(std::string::npos, text.find('\0')) << e.path();
    EXPECT_TRUE(text.empty() || text.back() == '\n') << e.path();
  }
}

// A node of two links that gets NODELIST.Z12 for its area NODELIST from 2:5020/2, the area
// subscribed by `subscribers`; `lines` added to its configuration.
void receiveNodelist(Node& node, const std::string& subscribers,
                     const std::vector<std::string>& lines) {
  node.line("  ticPassword pwa").line("outbound $configDir/out").line("screenLogLevels \"\"");
  for (const std::string& l : lines) node.line(l);
  node.line("FileArea NODELIST $configDir/files/nodelist " + subscribers);
  node.receive("in", "a1.tic", "NODELIST.Z12", "nodelist content", "NODELIST",
               "From 2:5020/2\r\nDesc A description\r\nPw PWA\r\n");
}

TEST(TornTailsTest, AreCutBackBeforeAnythingIsAppended) {
  struct Case {
    const char* name;
    std::string deadRunFile;  // in the work directory
    std::string content;
  } cases[] = {
      {"a dead run's record", "job-2147483000-1", "movra work 1\npid 2147483000\n"},
      {"a dead run's busy mark", "owner-2147483000", "2147483000\n"},
      {"no run before that did not end", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    receiveNodelist(node, "2:5020/2 2:5020/3", {"Link 2:5020/3"});
    const bool interrupted = !c.deadRunFile.empty();
    if (interrupted) writeFile(node.path("busy/busy.mvr.work/" + c.deadRunFile), c.content);
    // The sender's flow file gets nothing in this toss; the other link's and files.bbs do.
    const std::string idle = node.path("out/139c0002.flo");
    const std::string forwarded = node.path("out/139c0003.flo");
    const std::string bbs = node.path("files/nodelist/files.bbs");
    writeFile(idle, "/old/a.zip\n^/old/a" + nulBytes(3000));
    writeFile(forwarded, "/old/b.zip\n" + nulBytes(5000));
    writeFile(bbs, "OLD.ZIP An old file\nNEW.Z" + nulBytes(700));

    RunResult r = node.run({"toss"});
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ("OLD.ZIP An old file\nNODELIST.Z12 A description\n", readFile(bbs));
    EXPECT_EQ(0u, readFile(forwarded).find("/old/b.zip\n" +
                                           node.path("files/nodelist/NODELIST.Z12") + "\n^"));
    EXPECT_TRUE(
        node.logged("9 Cut off 5000 bytes of a torn end of " + forwarded + " at offset 11"));
    EXPECT_TRUE(node.logged("9 Cut off 705 bytes of a torn end of " + bbs + " at offset 20"));
    // Nothing appends to the idle one: only the start-up after an interrupted run repairs it.
    EXPECT_EQ(interrupted,
              node.logged("9 Cut off 3007 bytes of a torn end of " + idle + " at offset 11"));
    if (interrupted) {
      EXPECT_EQ("/old/a.zip\n", readFile(idle));
      expectWholeLines(node);
    }
    EXPECT_FALSE(fs::exists(node.path("out/139c0002.bsy")));
  }
}

// The bodies of the messages of the JAM echo area at `base`; empty when it cannot be opened.
std::vector<std::string> jamBodies(const std::string& base) {
  std::vector<std::string> bodies;
  msgbase::MsgOpenApi({0, 2});
  auto area = msgbase::MsgOpenArea(base, msgbase::MSGAREA_NORMAL,
                                   msgbase::MSGTYPE_JAM | msgbase::MSGTYPE_ECHO);
  for (uint32_t n = 1; area && n <= area->numMsg(); ++n) {
    auto message = area->openMsg(msgbase::MOPEN_READ, n);
    std::string body;
    if (message) message->read(nullptr, 0, message->textLength(), &body, nullptr);
    bodies.push_back(body);
  }
  return bodies;
}

TEST(TornBaseTest, AnAnnouncementAreaWithoutItsHeader) {
  struct Case {
    const char* name;
    std::string jdt;  // beside a .jhr and a .jdx of 0 bytes
    int exitCode;
    std::string logged;  // after "9 Damaged message base: " and the .jhr's path
  } cases[] = {
      {"that held nothing", "", 0, ": no JAM header, and no message in the base: made new"},
      {"that may hold messages", "text of an earlier announcement", 71,
       ": no JAM header; the base may hold messages and is left as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    receiveNodelist(node, "2:5020/2",
                    {"EchoArea ANNOUNCE $configDir/msg/ann -b jam", "announceArea ANNOUNCE"});
    const std::string base = node.path("msg/ann");
    writeFile(base + ".jhr", "");
    writeFile(base + ".jdt", c.jdt);
    writeFile(base + ".jdx", "");

    RunResult r = node.run({"toss"});
    EXPECT_EQ(c.exitCode, r.exitCode) << r.err;
    EXPECT_TRUE(node.logged("9 Damaged message base: " + base + ".jhr" + c.logged));
    if (c.exitCode == 0) {
      std::vector<std::string> bodies = jamBodies(base);
      ASSERT_EQ(1u, bodies.size());
      EXPECT_NE(std::string::npos, bodies[0].find("NODELIST.Z12")) << bodies[0];
    } else {
      EXPECT_EQ("", readFile(base + ".jhr"));
      EXPECT_EQ(c.jdt, readFile(base + ".jdt"));
    }
  }
}

}  // namespace
}  // namespace movra_test
