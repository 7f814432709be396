// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Descriptions taken out of archives: in any letter case, with the built-in or an external
// unpacker, into an extractDir that is created when missing and left clean.
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Each case builds a small archive with the system's zip, receives it through a fresh Node with
// its own Unpacker line, and runs one toss. The received TIC is given no Desc line, so the text
// expected in files.bbs can come only from the archive's description member. The configured name
// is FILE_ID.DIZ throughout while two cases store file_id.diz, which shows that letter case is
// ignored by both the built-in and the external unpacker.
TEST(ArchiveDescTest, AnyCaseAnyUnpackerNothingLeftBehind) {
  if (system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0) {
    GTEST_SKIP() << "zip and unzip are needed";
  }
  struct Case {
    const char* unpacker;
    const char* member;  // the description file's name inside the archive
    // Whether extractDir exists before the toss; when false, the run has to create both levels of
    // x/extract itself.
    bool makeExtractDir;
  } cases[] = {
      {"Unpacker zipInternal 0 504b0304", "file_id.diz", false},
      {"Unpacker \"unzip -o -j -qq -C %a %f -d %p\" 0 504b0304", "file_id.diz", true},
      {"Unpacker \"unzip -o -j -qq -C %a %f -d %p\" 0 504b0304", "FILE_ID.DIZ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unpacker) + " " + c.member);
    Node node;
    writeFile(node.path(std::string("src/") + c.member), "From the archive\n");
    writeFile(node.path("src/README"), "also in the archive\n");
    // The shell changes into src first, so that the members are stored under their bare names,
    // without a directory part.
    ASSERT_EQ(
        0, system(("cd " + node.path("src") + " && zip -q a.zip " + c.member + " README").c_str()));
    node.line(c.unpacker).line("descFileName FILE_ID.DIZ").line("extractDir $configDir/x/extract");
    node.line("FileArea A $configDir/files/a 2:5020/2");
    if (c.makeExtractDir) fs::create_directories(node.path("x/extract"));
    node.receive("in", "z.tic", "A.ZIP", readFile(node.path("src/a.zip")), "A",
                 "From 2:5020/2\r\n");
    ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
    EXPECT_EQ("A.ZIP        From the archive\n", readText(node.path("files/a/files.bbs")));
    // This must be an ASSERT placed before the next check, because fs::is_empty throws when the
    // path does not exist.
    ASSERT_TRUE(fs::is_directory(node.path("x/extract")));
    EXPECT_TRUE(fs::is_empty(node.path("x/extract")));
    // A log line starts with its level digit, and 9 is the level errors are logged at, so a toss
    // that recovered from an unpacking error would still fail here.
    for (const std::string& line : node.log()) EXPECT_NE('9', line[0]) << line;
  }
}

// The content "plain text" does not start with the configured signature, so no unpacker fits. That
// is an ordinary outcome: the file is still placed in its area, the message is logged at level 6
// and the run ends with 0.
TEST(ArchiveDescTest, AFileOfNoKnownKindIsPlacedWithoutAnError) {
  Node node;
  node.line("Unpacker zipInternal 0 504b0304").line("descFileName FILE_ID.DIZ");
  node.line("extractDir $configDir/extract").line("FileArea A $configDir/files/a 2:5020/2");
  node.receive("in", "t.tic", "README.TXT", "plain text", "A", "From 2:5020/2\r\n");
  ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
  EXPECT_TRUE(node.logged("6 file " + node.path("files/a/README.TXT") + ": cannot find unpacker"));
  for (const std::string& line : node.log()) EXPECT_NE('9', line[0]) << line;
}

// A hostile archive's description file, its lines parted by lone CRs and holding NULs, must not
// write lines of its choosing into the TICs for the downlinks.
TEST(ArchiveDescTest, ADescriptionOfLoneCrsGivesLinesNotKeywords) {
  Node node;
  node.line("Unpacker zipInternal 0 504b0304").line("descFileName FILE_ID.DIZ");
  node.line("extractDir $configDir/extract").line("outbound $configDir/out");
  node.line("ticOutDir $configDir/ticout").line("Link 2:5020/3");
  node.line("FileArea A $configDir/files/a 2:5020/2 2:5020/3");
  const std::string zip = readFile(MOVRA_SOURCE_DIR "/tests/fixtures/lone-cr-diz.zip");
  // Stops the test at once when the fixture was not read, since an empty archive would make the
  // later checks fail for an unrelated reason.
  ASSERT_FALSE(zip.empty());
  node.receive("in", "t.tic", "TOOL.ZIP", zip, "A", "From 2:5020/2\r\nDate 1\r\n");
  ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
  // Each lone CR has become a line break, and every line after the first starts with a blank, so
  // none of them can pass for the entry of another file.
  EXPECT_EQ(
      "TOOL.ZIP     A nice utility\n"
      " Area OTHER.AREA\n"
      " Replaces *\n"
      " Pw stolen\n",
      readText(node.path("files/a/files.bbs")));
  std::vector<fs::path> tics;
  for (const auto& e : fs::directory_iterator(node.path("ticout"))) tics.push_back(e.path());
  // The file came from 2:5020/2, so only the other subscriber, 2:5020/3, gets a TIC; tics[0] below
  // relies on there being exactly one.
  ASSERT_EQ(1u, tics.size());
  const std::string text = readFile(tics[0]);
  // Only the start of the TIC is compared, up to the Size line. The archive's lines all stand
  // behind LDesc there, while Area names the real area.
  const std::string head =
      "Created by Movra, written by Vandrel\r\n"
      "File TOOL.ZIP\r\n"
      "Area A\r\n"
      "Desc no desc\r\n"
      "LDesc A nice utility\r\n"
      "LDesc Area OTHER.AREA\r\n"
      "LDesc Replaces *\r\n"
      "LDesc Pw stolen\r\n"
      "From 2:5020/1\r\n"
      "To 2:5020/3\r\n"
      "Size " +
      std::to_string(zip.size()) + "\r\n";
  EXPECT_EQ(head, text.substr(0, head.size()));
  // These searches cover the whole TIC, also what follows the compared head. They look for the
  // keyword right after a line end, so "LDesc Area OTHER.AREA" does not match but a separate Area
  // line would.
  EXPECT_EQ(std::string::npos, text.find("\r\nArea OTHER"));
  EXPECT_EQ(std::string::npos, text.find("\r\nReplaces"));
  EXPECT_EQ(std::string::npos, text.find('\0'));
}

}  // namespace
}  // namespace movra_test
