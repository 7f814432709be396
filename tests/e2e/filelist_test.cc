// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The filelist and dirlist of a small node, and the tidying of files.bbs.
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Runs the filelist command with a text list and, in some tests, a dirlist, and checks these
// files, the exit code, the log and the files.bbs that the run rewrites on the way. Each case
// starts from a new Node: the configuration lines name the areas, the files on disk decide what is
// listed, and files.bbs gives the descriptions. Listing and tidying are one run, so files.bbs read
// afterwards has lost the entries without a file and gained one for each file that had none.
TEST(FilelistTest, ListsTidiesAndWritesTheDirlist) {
  Node node;
  // ONE, TWO and UPLOADS have files to list. EMPTY has only a stale entry, SECRET is -hidden and
  // PASS is passthrough, so none of these three may show up in the list.
  node.line("FileArea ONE $configDir/files/one -d \"First area\"")
      .line("FileArea TWO $configDir/files/two")
      .line("FileArea EMPTY $configDir/files/empty")
      .line("FileArea SECRET $configDir/files/secret -hidden")
      .line("FileArea PASS passthrough")
      .line("BbsArea UPLOADS $configDir/bbs/up -d \"Uploads\"");
  writeFile(node.path("files/one/A.ZIP"), "12345");
  writeFile(node.path("files/one/AVERYLONGFILENAME.TAR.GZ"), "1234567890");
  // GONE.ZIP has no file and has to go without taking the continuation line above or the entry
  // below with it. The long name does not fit in the 13 columns before a description, so its
  // description stands on the next line.
  writeFile(node.path("files/one/files.bbs"),
            "A.ZIP        Archive A\n             second line\nGONE.ZIP     vanished\n"
            "AVERYLONGFILENAME.TAR.GZ\n                 long one\n");
  writeFile(node.path("files/two/B.TXT"), "b");
  writeFile(node.path("files/empty/files.bbs"), "OLD.ZIP stale\n");
  writeFile(node.path("files/secret/S.ZIP"), "s");
  writeFile(node.path("bbs/up/U.ZIP"), "uu");
  setLocalNoon(node.path("files/one/A.ZIP"), 1999, 12, 31);
  setLocalNoon(node.path("files/one/AVERYLONGFILENAME.TAR.GZ"), 2000, 1, 5);
  setLocalNoon(node.path("files/two/B.TXT"), 2026, 7, 14);
  setLocalNoon(node.path("bbs/up/U.ZIP"), 2026, 2, 3);
  RunResult r = node.run({"-q", "filelist", node.path("list.txt"), node.path("dirs.txt")});
  ASSERT_EQ(0, r.exitCode) << r.err;
  std::string rule(77, '-'), equals(77, '=');
  std::string list = readText(node.path("list.txt"));
  std::string expected = "FileArea: ONE (First area)\n" + rule + "\n";
  // Listing order is the directory's; compare the area block line by line as a set.
  EXPECT_EQ(0u, list.find(expected)) << list;
  // The name is padded to 12 columns and the size right-aligned in 8; with the date of 9 and two
  // blanks, descriptions start after 31 columns, the indent of the second line. The long name
  // takes 24 columns and pushes its own line to the right instead of being cut.
  for (const char* line :
       {"A.ZIP              5 31-Dec-99 Archive A\n",
        "                               second line\n",
        "AVERYLONGFILENAME.TAR.GZ      10 05-Jan-00 long one\n",
        "Total files in area:    2, total size:         15 bytes\n\n", "FileArea: TWO\n",
        "B.TXT              1 14-Jul-26 Description not avaliable\n",
        "BbsArea: UPLOADS (Uploads)\n",
        "U.ZIP              2 03-Feb-26 Description not avaliable\n"}) {
    EXPECT_NE(std::string::npos, list.find(line)) << line;
  }
  EXPECT_EQ(std::string::npos, list.find("EMPTY"));
  EXPECT_EQ(std::string::npos, list.find("SECRET"));
  EXPECT_EQ(std::string::npos, list.find("PASS"));
  // 5 + 10 + 1 + 2 bytes make 18 in 4 files; the byte of the hidden S.ZIP would make it 19 in 5.
  EXPECT_NE(std::string::npos,
            list.find(equals + "\nTotal files in filelist:    4, total size:         18 bytes\n" +
                      equals + "\n\n"));
  EXPECT_EQ(list.size(), list.rfind("\n\n") + 2);

  // The dirlist has EMPTY's directory although the list leaves that area out; the hidden and the
  // passthrough area are in neither.
  EXPECT_EQ(node.path("files/one/") + "\n" + node.path("files/two/") + "\n" +
                node.path("files/empty/") + "\n" + node.path("bbs/up/") + "\n",
            readText(node.path("dirs.txt")));
  // Stale entries go; files without one get one.
  EXPECT_EQ(
      "A.ZIP        Archive A\n             second line\n"
      "AVERYLONGFILENAME.TAR.GZ\n                 long one\n",
      readText(node.path("files/one/files.bbs")));
  EXPECT_EQ("", readText(node.path("files/empty/files.bbs")));
  EXPECT_EQ("B.TXT        Description not avaliable\n", readText(node.path("files/two/files.bbs")));
}

TEST(FilelistTest, AListKeptInOneOfItsAreasListsItselfButNotItsNewCopy) {
  Node node;
  node.line("FileArea ONE $configDir/files/one");
  writeFile(node.path("files/one/A.ZIP"), "12345");
  writeFile(node.path("files/one/files.bbs"), "A.ZIP        Archive A\n");
  const std::string list = node.path("files/one/FILES.LST");
  ASSERT_EQ(0, node.run({"-q", "filelist", list}).exitCode);
  // FILES.LST does not exist yet when the area is read, so A.ZIP alone is counted; files.bbs does
  // not count as a file of the area.
  EXPECT_NE(std::string::npos, readFile(list).find("Total files in area:    1,"));
  // The second run finds the first one's list, never the copy it is writing, nor the
  // temporaries a killed run left.
  const std::vector<std::string> leftovers = {node.path("files/one/.FILES.LST.edit-4242-0.tmp"),
                                              node.path("files/one/.files.bbs.edit-4242-1.tmp")};
  for (const std::string& leftover : leftovers) writeFile(leftover, "half a file");
  ASSERT_EQ(0, node.run({"-q", "filelist", list}).exitCode);
  // Removed here so that the count at the end shows just what the runs themselves leave;
  // fs::remove does not mind if a file is already gone.
  for (const std::string& leftover : leftovers) fs::remove(leftover);
  const std::string second = readFile(list);
  EXPECT_NE(std::string::npos, second.find("Total files in area:    2,")) << second;
  EXPECT_NE(std::string::npos, second.find("FILES.LST    ")) << second;
  EXPECT_EQ(std::string::npos, second.find(".edit")) << second;
  EXPECT_EQ("A.ZIP        Archive A\nFILES.LST    Description not avaliable\n",
            readText(node.path("files/one/files.bbs")));
  // A.ZIP, files.bbs and FILES.LST: a temporary left by either run would make it more.
  EXPECT_EQ(
      3, std::distance(fs::directory_iterator(node.path("files/one")), fs::directory_iterator()));
}

// A list that cannot be written is named with the cause and the run ends 71; the other list is
// still written.
TEST(FilelistTest, AListThatCannotBeWrittenEndsTheRunNonZero) {
  struct Case {
    const char* list;
    const char* dirlist;
  };
  for (const Case& c : {Case{"none/list.txt", "dirs.txt"}, Case{"list.txt", "none/dirs.txt"}}) {
    Node node;
    node.line("FileArea ONE $configDir/files/one");
    writeFile(node.path("files/one/A.ZIP"), "12345");
    RunResult r = node.run({"-q", "filelist", node.path(c.list), node.path(c.dirlist)});
    EXPECT_EQ(71, r.exitCode) << c.list;
    const bool listMissing = std::string(c.list).rfind("none/", 0) == 0;
    const std::string missing = listMissing ? c.list : c.dirlist;
    const std::string written = listMissing ? c.dirlist : c.list;
    EXPECT_TRUE(node.logged("9 Could not open for write file " + node.path(missing) +
                            ": No such file or directory"))
        << missing;
    EXPECT_NE("", readText(node.path(written))) << written;
  }
}

TEST(FilelistTest, FourDigitYearsKeepTheDescriptionsAligned) {
  Node node;
  node.line("filelistYearDigits 4").line("FileArea ONE $configDir/files/one");
  writeFile(node.path("files/one/A.ZIP"), "12345");
  writeFile(node.path("files/one/files.bbs"), "A.ZIP        first\n             second\n");
  setLocalNoon(node.path("files/one/A.ZIP"), 1999, 12, 31);
  ASSERT_EQ(0, node.run({"-q", "filelist", node.path("list.txt")}).exitCode);
  const std::string list = readText(node.path("list.txt"));
  // The date now takes 11 columns, not 9, so the second line has to be indented by 12 + 8 + 1 + 11
  // + 1 = 33 blanks to stay under the first.
  EXPECT_NE(std::string::npos, list.find("\nA.ZIP              5 31-Dec-1999 first\n" +
                                         std::string(33, ' ') + "second\n"))
      << list;
}

TEST(FilelistTest, NoAreasAndNoOutputFile) {
  Node node;
  ASSERT_EQ(0, node.run({"-q", "filelist", node.path("list.txt")}).exitCode);
  std::string equals(77, '=');
  EXPECT_EQ(
      equals + "\nTotal files in filelist:    0, total size:          0 bytes\n" + equals + "\n\n",
      readText(node.path("list.txt")));
  // Naming no output is not an error: the run ends with 0 and logs that there was none.
  ASSERT_EQ(0, node.run({"-q", "filelist"}).exitCode);
  EXPECT_TRUE(node.logged("6 Not found output file"));
}

}  // namespace
}  // namespace movra_test
