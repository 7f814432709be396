// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Report templates: the sysop's layout of the new-files report, and templates refused at
// start-up as configuration errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "node.h"

namespace movra_test {
namespace {

class ReportTemplateTest : public ::testing::Test {
 protected:
  ReportTemplateTest() {
    node_.line("EchoArea ANNOUNCE $configDir/msg/ann")
        .line("announceArea ANNOUNCE")
        .line("FileArea TOOLS $configDir/files/tools -d \"Useful tools\"");
    writeFile(node_.path("local/TOOL.ZIP"), "a tool");
  }
  Node node_;
};

TEST_F(ReportTemplateTest, TheTemplateShapesTheReport) {
  writeFile(node_.path("new.tpl"),
            "{each area}\n== {area.name}: {area.description}\n{each file}\n"
            "{file.name:-10}{file.size:4} from {file.uploader}\n{each line}\n  {line}\n"
            "{end}\n{end}\n{end}\n");
  node_.line("newFilesTemplate $configDir/new.tpl");
  RunResult r = node_.run({"-q", "hatch", node_.path("local/TOOL.ZIP"), "tools", "A fine tool"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string stored = readFile(node_.path("msg/ann/2.msg"));
  EXPECT_NE(std::string::npos,
            stored.find("\x01"
                        "FLAGS NPD\r== TOOLS: Useful tools\rTOOL.ZIP     6 from 2:5020/1.0\r"
                        "  A fine tool\r \r--- "))
      << stored;
}

// A template that cannot be read names the setting's place, an error in a template its own;
// both are configuration errors: nothing runs.
TEST(ReportTemplateStartTest, AFaultyTemplateStopsTheStart) {
  struct Case {
    std::string line;
    std::string
        error;  // "@" stands for the node's directory and its separator, "#" for the setting's line
  } cases[] = {
      {"newFilesTemplate $configDir/missing.tpl",
       "@movra.conf:#: newFilesTemplate @missing.tpl: No such file or directory\n"},
      {"newAreaTemplate $configDir/in", "@movra.conf:#: newAreaTemplate @in: is a directory\n"},
      {"newFilesTemplate $configDir/bad.tpl",
       "@bad.tpl:2: {file.name} outside {each file}\n{file.name}\n^\n"},
      {"newAreaTemplate $configDir/bad.tpl",
       "@bad.tpl:1: the new-area notice has no loops: it is about one area\n{each area}\n^\n"},
  };
  for (const Case& c : cases) {
    Node node;
    writeFile(node.path("bad.tpl"), "{each area}\n{file.name}\n{end}\n");
    node.line(c.line);
    RunResult r = node.run({"-q", "toss"});
    EXPECT_EQ(1, r.exitCode) << c.line;
    std::string expected;
    const std::string text = readText(node.path("movra.conf"));
    const int line =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + text.find(c.line), '\n'));
    for (char ch : c.error) {
      expected += ch == '@' ? node.path("") : ch == '#' ? std::to_string(line) : std::string(1, ch);
    }
    EXPECT_EQ(expected, r.err) << c.line;
    EXPECT_TRUE(node.log().empty()) << c.line;
  }
}

}  // namespace
}  // namespace movra_test
