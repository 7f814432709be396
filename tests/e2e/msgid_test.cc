// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// MSGIDs of what movra posts never repeat: not within a second, not across runs, not between
// runs at the same time.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// The MSGID lines of every message in `dir`.
std::vector<std::string> msgIds(const std::string& dir) {
  std::vector<std::string> ids;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string text = readFile(e.path());
    for (size_t at = 0; (at = text.find("\x01MSGID: ", at)) != std::string::npos; ++at) {
      ids.push_back(text.substr(at, text.find('\r', at) - at));
    }
  }
  return ids;
}

TEST(MsgIdTest, NoMsgIdRepeatsAcrossRunsAndProcesses) {
  Node node;
  node.line("outbound $configDir/out")
      .line("EchoArea ANN1 $configDir/msg/ann1")
      .line("EchoArea ANN2 $configDir/msg/ann2")
      .line("FileArea TOOLS $configDir/files/tools 2:5020/2");
  writeFile(node.path("movra.conf"), node.config());
  // Six hatches one after another, well within a few seconds.
  for (int i = 0; i < 6; ++i) {
    std::string file = node.path("local/T" + std::to_string(i) + ".ZIP");
    writeFile(file, "tool " + std::to_string(i));
    ASSERT_EQ(0, node.runAsIs({"-q", "hatch", file, "TOOLS", "d", "announce", "ANN1"}).exitCode);
  }
  // Then runs two at a time, each announcing into its own area.
  for (int i = 0; i < 4; ++i) {
    std::string a = node.path("local/A" + std::to_string(i) + ".ZIP");
    std::string b = node.path("local/B" + std::to_string(i) + ".ZIP");
    writeFile(a, "a");
    writeFile(b, "b");
    int first = node.startAsIs({"-q", "hatch", a, "TOOLS", "d", "announce", "ANN1"});
    int second = node.startAsIs({"-q", "hatch", b, "TOOLS", "d", "announce", "ANN2"});
    EXPECT_EQ(0, node.wait(first));
    EXPECT_EQ(0, node.wait(second));
  }
  std::vector<std::string> ids = msgIds(node.path("msg/ann1"));
  for (const std::string& id : msgIds(node.path("msg/ann2"))) ids.push_back(id);
  EXPECT_EQ(14u, ids.size());
  std::set<std::string> unique(ids.begin(), ids.end());
  EXPECT_EQ(ids.size(), unique.size());
}

}  // namespace
}  // namespace movra_test
