// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Names a file base must refuse: what a link hands in becomes a name in the area's directory, in
// files.bbs and in the TICs for downlinks, so it must be one that every file system takes as it
// is (a file base moves between Linux and Windows).
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

class FileNamesTest : public ::testing::Test {
 protected:
  FileNamesTest() {
    node_.line("  ticPassword pwa")
        .line("  autoCreate")
        .line("outbound $configDir/out")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/3")
        .line("  forwardForeignTics 1")
        .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3");
  }

  // A TIC from 2:5020/2 for `file` (not itself written: a name of a device or with a wildcard
  // may mean something else to the file system the test runs on).
  void ticFor(const std::string& ticName, const std::string& file, const std::string& area,
              const std::string& more = "") {
    writeFile(node_.path("in/" + ticName),
              "File " + file + "\r\nArea " + area + "\r\nFrom 2:5020/2\r\nPw pwa\r\n" + more);
  }

  std::string refusal(const std::string& ticName, const std::string& file,
                      const std::string& why) const {
    return "9 TIC file " + node_.path("in/" + ticName) + " refused: File \"" + file +
           "\" is not a plain file name: " + why;
  }

  Node node_;
};

TEST_F(FileNamesTest, ReceivedNamesNoFileSystemTakesAsTheyAreGoToBad) {
  const struct {
    const char* file;
    const char* why;
  } cases[] = {
      {"victim.zi?", "holds a wildcard"},
      {"*.zip", "holds a wildcard"},
      {"files.bbs.", "ends in a dot or a blank"},
      {"X.ZIP.", "ends in a dot or a blank"},
      {"CON", "is a Windows device name"},
      {"NUL.TXT", "is a Windows device name"},
      {"com1.zip", "is a Windows device name"},
      {"LPT9.ARJ", "is a Windows device name"},
      {"a<b.zip", "holds a character Windows forbids"},
      {"a|b.zip", "holds a character Windows forbids"},
      {"a\"b.zip", "holds a character Windows forbids"},
  };
  writeFile(node_.path("in/victim.zip"), "the file of another TIC");
  int i = 0;
  for (const auto& c : cases) ticFor("t" + std::to_string(++i) + ".tic", c.file, "NODELIST");
  // Passed on to another node, a name is as much a name in the downlink's file base.
  ticFor("p.tic", "NUL", "NODELIST", "To 2:5020/3\r\n");
  RunResult r = node_.run({"toss"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string tic = "t" + std::to_string(++i);
    EXPECT_TRUE(fs::exists(node_.path("in/" + tic + ".bad")));
    EXPECT_TRUE(node_.logged(refusal(tic + ".tic", c.file, c.why)));
  }
  EXPECT_TRUE(fs::exists(node_.path("in/p.bad")));
  EXPECT_TRUE(node_.logged(refusal("p.tic", "NUL", "is a Windows device name")));
  EXPECT_EQ("the file of another TIC", readFile(node_.path("in/victim.zip")));
  std::error_code ec;
  EXPECT_EQ(fs::directory_iterator(), fs::directory_iterator(node_.path("files/nodelist"), ec));
  EXPECT_EQ(fs::directory_iterator(), fs::directory_iterator(node_.path("out"), ec));
}

TEST_F(FileNamesTest, AnAreaNamedLikeADeviceIsNotAutocreated) {
  const struct {
    const char* area;
    const char* nestedLine;  // "" or the line that makes levels of the dots
    const char* why;
  } cases[] = {
      {"COM1", "", "is a Windows device name"},
      {"aux.files", "", "is a Windows device name"},
      {"FILES.", "", "ends in a dot or a blank"},
      {"FILES.NUL.X", "  autoCreateNestedDirs", "directory level NUL is a Windows device name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    Node node;
    node.line("Link 2:5020/9").line("  ticPassword pw9").line("  autoCreate");
    if (*c.nestedLine != '\0') node.line(c.nestedLine);
    node.receive("in", "n.tic", "NEW.ZIP", "new area file", c.area,
                 "From 2:5020/9\r\nPw pw9\r\nDesc d\r\n");
    EXPECT_EQ(0, node.run({"-q", "toss"}).exitCode);
    EXPECT_TRUE(node.logged(std::string("9 FileArea ") + c.area + " not autocreated: " + c.why));
    EXPECT_TRUE(fs::exists(node.path("in/n.acs")));
    EXPECT_EQ(node.config(), readFile(node.path("movra.conf")));
  }
}

// The TIC files in `dir` of `node`, each removed once read.
std::vector<std::string> takeTics(const Node& node, const std::string& dir) {
  std::vector<std::string> texts;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(node.path(dir), ec)) {
    if (e.path().extension() != ".tic") continue;
    texts.push_back(readFile(e.path()));
    fs::remove(e.path());
  }
  return texts;
}

// Blanks inside a name are allowed; files.bbs quotes such a name so that it reads back whole.
TEST_F(FileNamesTest, ANameWithABlankStaysOneFileThroughTossSendHatchAndList) {
  node_.line("ticOutDir $configDir/ticout").line("Link 2:5020/4");
  node_.receive("in", "t.tic", "Region 28.zip", "segment of day 1", "NODELIST",
                "From 2:5020/2\r\nPw pwa\r\nDesc Region 28 segment\r\n");
  RunResult r = node_.run({"-q", "toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("segment of day 1", readFile(node_.path("files/nodelist/Region 28.zip")));
  const std::string bbs = node_.path("files/nodelist/files.bbs");
  EXPECT_EQ("\"Region 28.zip\" Region 28 segment\n", readText(bbs));
  EXPECT_EQ(1u, takeTics(node_, "ticout").size());  // forwarded to 2:5020/3

  r = node_.run({"-q", "send", "region 28.zip", "NODELIST", "2:5020/4"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  std::vector<std::string> sent = takeTics(node_, "ticout");
  ASSERT_EQ(1u, sent.size());
  // The name as asked for where the file system ignores case (Windows), else as on disk.
  std::string head =
      "Created by Movra, written by Vandrel\r\nFile Region 28.zip\r\nLfile Region 28.zip\r\n"
      "Area NODELIST\r\nDesc Region 28 segment\r\n";
  std::string sentHead = sent[0].substr(0, head.size());
  for (std::string* text : {&head, &sentHead}) {
    for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(head, sentHead);

  writeFile(node_.path("local/Region 28.zip"), "segment of day 2");
  r = node_.run({"-q", "hatch", node_.path("local/Region 28.zip"), "NODELIST", "Day 2"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("segment of day 2", readFile(node_.path("files/nodelist/Region 28.zip")));
  EXPECT_EQ("\"Region 28.zip\" Day 2\n", readText(bbs));

  r = node_.run({"-q", "filelist", node_.path("list.txt")});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string list = readText(node_.path("list.txt"));
  EXPECT_NE(std::string::npos, list.find("\nRegion 28.zip      16 ")) << list;
  EXPECT_NE(std::string::npos, list.find(" Day 2\n")) << list;
  EXPECT_EQ("\"Region 28.zip\" Day 2\n", readText(bbs));  // found, so neither added nor tidied
}

}  // namespace
}  // namespace movra_test
