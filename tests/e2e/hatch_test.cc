// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Hatching a local file into an area.
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// A node with one area and two subscribers, of which 2:5020/2 comes from Node's own configuration,
// and an echo area for the announcements. The file to hatch lies outside the area's directory, so
// a successful hatch has to copy it.
class HatchTest : public ::testing::Test {
 protected:
  HatchTest() {
    node_.line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("Link 2:5020/3")
        .line("EchoArea ANNOUNCE $configDir/msg/ann")
        .line("announceArea ANNOUNCE")
        .line("FileArea TOOLS $configDir/files/tools -d \"Useful tools\" 2:5020/2 2:5020/3");
    writeFile(node_.path("local/TOOL.ZIP"), "a tool");
  }
  std::vector<fs::path> tics() const {
    std::vector<fs::path> found;
    std::error_code ec;
    // With an error code the iterator does not throw when ticout is missing but yields nothing, so
    // an empty result also covers a hatch that never created the directory.
    for (const auto& e : fs::directory_iterator(node_.path("ticout"), ec))
      found.push_back(e.path());
    return found;
  }
  Node node_;
};

TEST_F(HatchTest, ReachesFilesBbsEverySubscriberAndTheReport) {
  // The area is typed in lower case though configured as TOOLS: it is found all the same, and the
  // TIC files carry the name as typed.
  RunResult r = node_.run({"-q", "hatch", node_.path("local/TOOL.ZIP"), "tools", "A fine tool"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("a tool", readFile(node_.path("files/tools/TOOL.ZIP")));
  EXPECT_TRUE(fs::exists(node_.path("local/TOOL.ZIP")));  // the source stays
  EXPECT_EQ("TOOL.ZIP     A fine tool\n", readText(node_.path("files/tools/files.bbs")));
  auto written = tics();
  // One TIC file for each of the two subscribers.
  ASSERT_EQ(2u, written.size());
  for (const auto& t : written) {
    std::string text = readFile(t);
    EXPECT_NE(std::string::npos, text.find("Area tools\r\nAreadesc Useful tools\r\n"));
    EXPECT_NE(std::string::npos, text.find("Desc A fine tool\r\n"));
    EXPECT_NE(std::string::npos, text.find("Origin 2:5020/1\r\n"));
  }
  // Flow files are named by net and node in hexadecimal: 5020 is 139c, so 2:5020/2 gives 139c0002.
  EXPECT_TRUE(fs::exists(node_.path("out/139c0002.flo")));
  EXPECT_TRUE(fs::exists(node_.path("out/139c0003.flo")));
  EXPECT_TRUE(node_.logged("7 Post report message to ANNOUNCE area"));
  EXPECT_TRUE(fs::exists(node_.path("msg/ann/2.msg")));
}

// The report in a *.MSG echo area is addressed to no one, as other tossers store echomail; the
// origin line names the files' area's address, not the echo area's -a.
TEST_F(HatchTest, ReportInAnEchoAreaHasNoHeaderAddresses) {
  // A node of its own, because the report must go to an area with another address than the main
  // one, and the fixture already announces elsewhere.
  Node node;
  node.line("address 2:5020/7")
      .line("EchoArea ANN7 $configDir/msg/ann7 -a 2:5020/7")
      .line("announceArea ANN7")
      .line("FileArea TOOLS $configDir/files/tools");
  writeFile(node.path("local/TOOL.ZIP"), "a tool");
  ASSERT_EQ(0, node.run({"-q", "hatch", node.path("local/TOOL.ZIP"), "tools", "T"}).exitCode);
  const std::string stored = readFile(node.path("msg/ann7/2.msg"));
  // The header of a *.MSG file takes 190 bytes and the text follows. This must hold before the
  // substr calls below, which throw when they start beyond the end.
  ASSERT_GT(stored.size(), 190u);
  EXPECT_EQ(std::string(18, '\0'), stored.substr(166, 18));  // every address field
  const std::string body = stored.substr(190);
  EXPECT_NE(std::string::npos, body.find(" (2:5020/1)\r")) << body;
}

TEST_F(HatchTest, FileAlreadyInTheAreaIsNotCopiedOntoItself) {
  if (onWindows()) GTEST_SKIP() << "file names that differ in case only name one file here";
  writeFile(node_.path("files/tools/IN.ZIP"), "already here");
  // The name is given in lower case while the file on disk is in upper case, so the source is
  // recognised as the area's own file regardless of case.
  RunResult r = node_.run({"-q", "hatch", node_.path("files/tools/in.zip"), "TOOLS"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("already here", readFile(node_.path("files/tools/IN.ZIP")));
  std::string path = node_.path("files/tools/IN.ZIP");
  // The log names the same path twice: the put is reported as usual although the content stays
  // untouched.
  EXPECT_TRUE(node_.logged("6 Put " + path + " to " + path));
  // No description was given, so files.bbs gets the placeholder text.
  EXPECT_EQ("IN.ZIP       -- description missing --\n",
            readText(node_.path("files/tools/files.bbs")));
}

TEST_F(HatchTest, ReplaceFillsTheTicField) {
  ASSERT_EQ(
      0,
      node_.run({"-q", "hatch", node_.path("local/TOOL.ZIP"), "TOOLS", "d", "replace", "TOOL*.ZIP"})
          .exitCode);
  for (const auto& t : tics()) {
    // The mask reaches the TIC file as typed; it is not expanded into the names it matches.
    EXPECT_NE(std::string::npos, readFile(t).find("Replaces TOOL*.ZIP\r\n"));
  }
}

TEST_F(HatchTest, UnknownAreaOrMissingFileChangeNothing) {
  // Run without -q because the message is expected on stderr; the missing file below is looked for
  // in the log instead.
  RunResult r = node_.run({"hatch", node_.path("local/TOOL.ZIP"), "NOSUCH"});
  EXPECT_EQ("Cannot open or create File Area NOSUCH !", r.err);
  EXPECT_TRUE(node_.logged("9 Cannot open or create File Area NOSUCH"));
  r = node_.run({"-q", "hatch", node_.path("local/MISSING.ZIP"), "TOOLS"});
  EXPECT_TRUE(node_.logged("B File " + node_.path("local/MISSING.ZIP") + ", not found"));
  // Checked after both runs: neither may have left a TIC file, a files.bbs entry or a report
  // message.
  EXPECT_TRUE(tics().empty());
  EXPECT_FALSE(fs::exists(node_.path("files/tools/files.bbs")));
  EXPECT_FALSE(fs::exists(node_.path("msg/ann")));
}

}  // namespace
}  // namespace movra_test
