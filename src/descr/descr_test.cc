// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "descr/descr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_platform.h"
#include "test_support.h"

namespace movra {
namespace {

using movra_test::readText;
using movra_test::writeFile;

class DescrTest : public ::testing::Test {
 protected:
  std::string bbs() const { return dir_.file("files.bbs"); }
  std::string add(const std::string& name, const std::vector<std::string>& lines) {
    std::filesystem::remove(bbs());
    EXPECT_EQ(0, addDescription(config_, bbs(), name, lines));
    return readText(bbs());
  }
  std::vector<std::string> desc(const std::string& name, int expected = 0) {
    TicRecord tic;
    EXPECT_EQ(expected, getDesc(config_, bbs(), name, tic));
    return tic.desc;
  }

  movra_test::ScopedTempDir dir_;
  corvane::Config config_;
};

// The name is padded to 12 and followed by a blank, so the text after FILE.ZIP starts in column
// 14. With an indent of 31 a continuation line gets 30 blanks and one more in place of the empty
// prefix.
TEST_F(DescrTest, EntryLayouts) {
  // 21 characters, past the field of 12. With 70 characters of text the line would take 21 + 1 +
  // 70 = 92, over 78, so the name stands alone; with 20 it takes 42 and stays whole.
  std::string name20 = "averyverylongname.zip";
  struct Case {
    const char* what;
    int counter, digits, indent;
    std::string prefix;
    std::string name;
    std::vector<std::string> lines;
    std::string expected;
  } cases[] = {
      {"short name, one line", 0, 2, 0, "", "FILE.ZIP", {"A tool"}, "FILE.ZIP     A tool\n"},
      {"counter and indent",
       1,
       2,
       31,
       "",
       "FILE.ZIP",
       {"Some tool", "second line"},
       "FILE.ZIP     [00] Some tool\n" + std::string(30, ' ') + " second line\n"},
      {"nine digits", 1, 9, 0, "", "A", {"x"}, "A            [000000000] x\n"},
      {"ten digits: no counter", 1, 10, 0, "", "A", {"x"}, "A            x\n"},
      {"zero digits: no counter", 1, 0, 0, "", "A", {"x"}, "A            x\n"},
      {"indent 0 is 1", 0, 2, 0, "", "A", {"x", "y"}, "A            x\n y\n"},
      {"prefix", 0, 2, 1, "|", "A", {"x", "y"}, "A            x\n|y\n"},
      {"long name, long line: the name alone",
       0,
       2,
       3,
       "",
       name20,
       {std::string(70, 'd'), "e"},
       name20 + "\n   " + std::string(70, 'd') + "\n   e\n"},
      {"long name, short line",
       0,
       2,
       3,
       "",
       name20,
       {std::string(20, 'd')},
       name20 + " " + std::string(20, 'd') + "\n"},
      {"no description", 0, 2, 0, "", "A.ZIP", {}, "A.ZIP       \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share config_, so each one sets all four values, or it would depend on the case
    // before it.
    config_.downloadCounter = c.counter;
    config_.downloadCounterDigits = c.digits;
    config_.descIndent = c.indent;
    config_.descPrefix = c.prefix;
    EXPECT_EQ(c.expected, add(c.name, c.lines));
  }
}

TEST_F(DescrTest, GetDescReadsEntriesBack) {
  config_.downloadCounter = 1;
  config_.downloadCounterDigits = 2;
  config_.descIndent = 14;
  add("FILE.ZIP", {"first", "second"});
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), desc("file.zip"));
  config_.downloadCounter = 0;  // the counter is text then
  EXPECT_EQ((std::vector<std::string>{"[00] first", "second"}), desc("FILE.ZIP"));

  // Two entries of A.ZIP around one without text, with a CR line end, a '>' continuation, a blank
  // line and a last line without a newline. The lines of both A.ZIP entries come back in file
  // order.
  writeFile(bbs(), "A.ZIP one\r\n>two\n\nB.ZIP\nA.ZIP three\n  four");
  EXPECT_EQ((std::vector<std::string>{"one", "two", "three", "four"}), desc("a.zip"));
  // An entry without text is still found (0, no lines), unlike a name that has no entry (1).
  EXPECT_EQ((std::vector<std::string>{}), desc("b.zip"));
  EXPECT_EQ((std::vector<std::string>{}), desc("c.zip", 1));
  std::filesystem::remove(bbs());
  desc("a.zip", 1);
}

TEST_F(DescrTest, LongLinesAreReadInPieces) {
  // The characters past the first 1023 are dropped rather than returned as a second description
  // line.
  writeFile(bbs(), "A.ZIP " + std::string(2000, 'x') + "\n");
  auto lines = desc("A.ZIP");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(1017u, lines[0].size());  // the first 1023 characters less the name and the blank
}

TEST_F(DescrTest, AFileLargerThanAReadIsIndexedWhole) {
  std::string text;
  // Four-digit entries take 31 bytes and the whole text 183,780, so it passes the 131,072 asserted
  // below, and look-ups cover entries from its start to its end.
  for (int i = 0; i < 6000; ++i) {
    text += "F" + std::to_string(i) + ".ZIP first " + std::to_string(i) + "\r\n  second\n";
  }
  ASSERT_GT(text.size(), 2u * 65536);
  writeFile(bbs(), text);
  for (int i = 0; i < 6000; ++i) {
    ASSERT_EQ((std::vector<std::string>{"first " + std::to_string(i), "second"}),
              desc("f" + std::to_string(i) + ".zip"))
        << i;
  }
}

TEST_F(DescrTest, VanishedDescriptionsNameEntriesOfNoPresentFile) {
  const std::string longName(1500, 'n');  // longer than an indexed piece, with no blank
  // Lines that start with a blank, a tab or '>' name no entry, so D.ZIP and B.ZIP are not
  // reported. GONE.ZIP and gone.zip count as one name, given as first spelled, and the CR after
  // C.ZIP is not part of its name.
  writeFile(bbs(),
            "A.ZIP here\n  GONE.ZIP on a continuation line\n>B.ZIP quoted\nGONE.ZIP gone\n"
            "gone.zip again\nC.ZIP\r\n\n\tD.ZIP tab\n" +
                longName + "\n" + longName + " with text\n");
  std::unordered_set<std::string> present = {"a.zip", "c.zip"};
  EXPECT_EQ((std::vector<std::string>{"GONE.ZIP", longName}), vanishedDescriptions(bbs(), present));
  writeFile(bbs(), "A.ZIP here\nGONE.ZIP gone\n");
  EXPECT_EQ((std::vector<std::string>{"GONE.ZIP"}), vanishedDescriptions(bbs(), present));
  present.insert("gone.zip");
  EXPECT_TRUE(vanishedDescriptions(bbs(), present).empty());
  std::filesystem::remove(bbs());
  EXPECT_TRUE(vanishedDescriptions(bbs(), present).empty());
}

TEST_F(DescrTest, AreaDescriptionsSeeTheirOwnAdditions) {
  writeFile(bbs(), "A.ZIP first\n");
  AreaDescriptions area(config_, bbs());
  TicRecord a, b, again;
  EXPECT_EQ(0, area.get("a.zip", a));
  EXPECT_EQ((std::vector<std::string>{"first"}), a.desc);
  EXPECT_EQ(1, area.get("B.ZIP", b));
  ASSERT_EQ(0, area.add("B.ZIP", {"added"}));
  EXPECT_EQ(0, area.get("b.zip", again));
  EXPECT_EQ((std::vector<std::string>{"added"}), again.desc);
  EXPECT_EQ("A.ZIP first\nB.ZIP        added\n", readText(bbs()));
}

TEST_F(DescrTest, AreaDescriptionsOfAMissingFileGetItOnceAdded) {
  AreaDescriptions area(config_, bbs());
  TicRecord a, b;
  EXPECT_EQ(1, area.get("A.ZIP", a));
  ASSERT_EQ(0, area.add("A.ZIP", {"new"}));
  EXPECT_EQ(0, area.get("a.zip", b));
  EXPECT_EQ((std::vector<std::string>{"new"}), b.desc);
}

TEST_F(DescrTest, RemoveKeepsEveryOtherEntry) {
  writeFile(bbs(), "A.ZIP a\n  a2\nB.ZIP b\n  b2\n>b3\n\nC.ZIP c\r\n  c2\nB.ZIP again\nD.ZIP d\n");
  ASSERT_EQ(0, removeDescription(config_, bbs(), "b.zip"));
  EXPECT_EQ("A.ZIP a\n  a2\nC.ZIP c\n  c2\nD.ZIP d\n", readText(bbs()));
  EXPECT_FALSE(std::filesystem::exists(bbs() + ".tmp"));

  // A continuation line that begins with the name is taken as the start of its entry.
  writeFile(bbs(), "C.ZIP c\n B.ZIP mentioned\n  more\nD.ZIP d\n");
  ASSERT_EQ(0, removeDescription(config_, bbs(), "B.ZIP"));
  EXPECT_EQ("C.ZIP c\nD.ZIP d\n", readText(bbs()));

  // Only blank lines go, not one that reads as an empty quoted name.
  writeFile(bbs(), "A.ZIP a\nB.ZIP b\n  \"\"\n \t \n");
  ASSERT_EQ(0, removeDescription(config_, bbs(), "A.ZIP"));
  EXPECT_EQ("B.ZIP b\n  \"\"\n", readText(bbs()));

  // With a prefix, its first character marks continuation lines.
  config_.descPrefix = "|";
  writeFile(bbs(), "A.ZIP a\n|a2\nB.ZIP b\n");
  ASSERT_EQ(0, removeDescription(config_, bbs(), "A.ZIP"));
  EXPECT_EQ("B.ZIP b\n", readText(bbs()));
  EXPECT_EQ(1, removeDescription(config_, dir_.file("none.bbs"), "A.ZIP"));
}

// A name holding a blank is written in double quotes; every reader takes the quoted name whole.
TEST_F(DescrTest, NamesWithBlanksAreQuotedAndReadBackWhole) {
  EXPECT_EQ("\"Region 28.zip\" Region 28 segment\n", add("Region 28.zip", {"Region 28 segment"}));
  config_.downloadCounter = 1;
  config_.downloadCounterDigits = 2;
  EXPECT_EQ("\"A B\"        [00] x\n", add("A B", {"x"}));
  config_.downloadCounter = 0;

  writeFile(bbs(),
            "A.ZIP a\n\"Region 28.zip\" first\n  second\n\"My  File.zip\"\n\"un closed x\n"
            "\"Q\"x y\n");
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), desc("region 28.zip"));
  EXPECT_EQ((std::vector<std::string>{}), desc("My  File.zip"));
  EXPECT_EQ((std::vector<std::string>{}), desc("Region", 1));
  EXPECT_EQ((std::vector<std::string>{"closed x"}), desc("\"un"));
  EXPECT_EQ((std::vector<std::string>{"y"}), desc("\"Q\"x"));
  std::unordered_set<std::string> present = {"a.zip", "region 28.zip", "my  file.zip"};
  EXPECT_EQ((std::vector<std::string>{"\"un", "\"Q\"x"}), vanishedDescriptions(bbs(), present));
  ASSERT_EQ(0, removeDescription(config_, bbs(), "REGION 28.ZIP"));
  EXPECT_EQ("A.ZIP a\n\"My  File.zip\"\n\"un closed x\n\"Q\"x y\n", readText(bbs()));

  // A first line longer than an indexed piece: its quoted name is known only from the whole line.
  const std::string longName = "long " + std::string(1500, 'n');
  writeFile(bbs(), "\"" + longName + "\" text\n");
  EXPECT_EQ((std::vector<std::string>{longName}), vanishedDescriptions(bbs(), {}));
}

TEST_F(DescrTest, RemoveLeavesTheFileWhenTheNewOneCannotBeWritten) {
  if (!movra_test::permissionBitsApply()) GTEST_SKIP() << "the directory's mode does not bind us";
  writeFile(bbs(), "A.ZIP a\n");
  std::filesystem::permissions(
      dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(1, removeDescription(config_, bbs(), "A.ZIP"));
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ("A.ZIP a\n", readText(bbs()));
}

// hasDescription holds only the names of a file (the toss asks it for every file it places); a
// look-up of descriptions afterwards must still find them, and the names of entries added since.
TEST_F(DescrTest, WhatHasDescriptionHeldStillGivesTheDescriptions) {
  writeFile(bbs(), "A.ZIP one\n >two\nb.zip\n");
  EXPECT_TRUE(hasDescription(bbs(), "a.zip"));
  EXPECT_TRUE(hasDescription(bbs(), ">two"));  // a reader takes a continuation's word for a name
  EXPECT_TRUE(hasDescription(bbs(), "B.ZIP"));
  EXPECT_FALSE(hasDescription(bbs(), "C.ZIP"));
  ASSERT_EQ(0, addDescription(config_, bbs(), "C.ZIP", {"three"}));
  EXPECT_TRUE(hasDescription(bbs(), "c.zip"));
  EXPECT_EQ((std::vector<std::string>{"one", "two"}), desc("A.ZIP"));
  EXPECT_EQ((std::vector<std::string>{"three"}), desc("C.ZIP"));
  ASSERT_EQ(0, addDescription(config_, bbs(), "D.ZIP", {"four"}));
  EXPECT_EQ((std::vector<std::string>{"four"}), desc("d.zip"));
  writeFile(bbs(), "A.ZIP one\n\n");
  EXPECT_TRUE(hasDescription(bbs(), "C.ZIP"));  // a blank line: a rewrite would tidy the file
  // A rewrite gives every line the line end of the last: CR LF lines alone (as on Windows) stay
  // as they are, and placing a new file does not rewrite the file; mixed line ends would change.
  writeFile(bbs(), "A.ZIP one\r\n >two\r\n");
  EXPECT_FALSE(hasDescription(bbs(), "C.ZIP"));
  writeFile(bbs(), "A.ZIP one\r\nB.ZIP two\n");
  EXPECT_TRUE(hasDescription(bbs(), "C.ZIP"));
}

// What hasDescription holds of a file is used while the file's size and time stay as they were:
// a file changed behind its back with both put back tells whether it was still held.
TEST_F(DescrTest, WhatIsHeldForTheRunIsBounded) {
  if (movra_test::onWindows())
    GTEST_SKIP() << "mingw's std::filesystem sets a file's time in whole seconds";
  struct Case {
    const char* what;
    int files;
    std::string text;  // of each other file
  } cases[] = {
      {"a few small files", 10, "X.ZIP x\n"},
      {"too many names", 1,
       [] {
         std::string text = "X.ZIP x\n";
         for (int i = 0; i < 32768; ++i) text += "F" + std::to_string(i) + " x\n";
         return text;
       }()},
      {"too big a file", 1, "X.ZIP " + std::string((4 << 20) + 1, 'x') + "\n"},
      {"too many files", 1024, "X.ZIP x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    movra_test::ScopedTempDir dir;
    const std::string held = dir.file("files.bbs");
    writeFile(held, "A.ZIP a\n");
    const auto written = std::filesystem::last_write_time(held);
    EXPECT_TRUE(hasDescription(held, "A.ZIP"));
    std::string other;
    for (int i = 0; i < c.files; ++i) {
      other = dir.file("other" + std::to_string(i) + ".bbs");
      writeFile(other, c.text);
      EXPECT_TRUE(hasDescription(other, "X.ZIP"));
    }
    writeFile(held, "B.ZIP b\n");
    std::filesystem::last_write_time(held, written);
    const bool stillHeld = c.files == 10;
    EXPECT_EQ(!stillHeld, hasDescription(held, "B.ZIP"));
  }
}

}  // namespace
}  // namespace movra
