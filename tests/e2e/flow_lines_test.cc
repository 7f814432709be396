// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Flow-file lines name files by absolute paths on every way they are written, also when the
// directories are configured relative to where movra runs; a forwarding parked for a busy link
// says so in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// A node whose directories are relative to the directory movra runs in (the node's own).
void makeRelative(Node& node) {
  for (const char* keyword : {"fileAreaBaseDir", "passFileAreaDir", "busyBaseDir", "inboundDir"}) {
    node.without(keyword);
  }
  node.line("fileAreaBaseDir files")
      .line("passFileAreaDir pass")
      .line("busyBaseDir busy")
      .line("inboundDir in")
      .line("outbound out")
      .line("ticOutDir ticout")
      .line("screenLogLevels \"\"")
      .line("Link 2:5020/3")
      .line("  forwardForeignTics 1")
      .line("FileArea PASS passthrough 2:5020/2 2:5020/3");
  fs::create_directories(node.path("out"));
}

// Every line of `flow` names an absolute path below the node's directory.
void expectAbsolute(const Node& node, const std::string& flow, size_t lines) {
  auto all = splitLines(flow);
  EXPECT_EQ(lines, all.size()) << flow;
  for (const std::string& line : all) {
    std::string path = line.substr(line[0] == '^' ? 1 : 0);
    EXPECT_EQ(0u, path.find(node.path(""))) << line;
    EXPECT_TRUE(fs::exists(path)) << line;
  }
}

TEST(FlowLinesTest, AbsoluteOnEveryPath) {
  struct Case {
    const char* name;
  } cases[] = {{"forwarding"}, {"busy retry"}, {"foreign pass-on"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    makeRelative(node);
    std::string way = c.name;
    if (way == "foreign pass-on") {
      node.receive("in", "f.tic", "FOR.ZIP", "for three", "PASS",
                   "From 2:5020/2\r\nTo 2:5020/3\r\n");
    } else {
      node.receive("in", "p.tic", "P.ZIP", "passed", "PASS", "From 2:5020/2\r\n");
    }
    if (way == "busy retry") writeFile(node.path("out/139c0003.bsy"), "");
    ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
    if (way == "busy retry") {
      EXPECT_FALSE(fs::exists(node.path("out/139c0003.flo")));
      fs::remove(node.path("out/139c0003.bsy"));
      ASSERT_EQ(0, node.runAsIs({"-q"}).exitCode);
    }
    expectAbsolute(node, readText(node.path("out/139c0003.flo")), 2);
  }
}

TEST(FlowLinesTest, ParkedForwardingIsLogged) {
  Node node;
  makeRelative(node);
  node.receive("in", "p.tic", "P.ZIP", "passed", "PASS", "From 2:5020/2\r\n");
  writeFile(node.path("out/139c0003.bsy"), "");
  ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
  std::regex parked(
      "7 Link 2:5020/3 is busy \\(out[/\\\\]139c0003\\.bsy\\): forwarding of P\\.ZIP "
      "waits in busy[/\\\\]busy\\.mvr[/\\\\][0-9a-f]{8}\\.tic");
  bool found = false;
  std::string logged;
  for (const std::string& line : node.log()) {
    found = found || std::regex_match(line, parked);
    logged += line + "\n";
  }
  EXPECT_TRUE(found) << logged;
}

}  // namespace
}  // namespace movra_test
