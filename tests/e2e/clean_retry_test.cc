// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Forwardings parked for busy links, and the passthrough directory's cleaning.
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

class ParkedTest : public ::testing::Test {
 protected:
  ParkedTest() {
    node_.line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("Link 2:5020/3")
        .line("  sendWithoutTic")
        .line("FileArea AREA $configDir/files/area 2:5020/2 2:5020/3")
        .line("FileArea PASS passthrough 2:5020/2");
    writeFile(node_.path("files/area/F.ZIP"), "file");
  }
  std::vector<std::string> names(const std::string& dir) const {
    return entryNames(node_.path(dir));
  }
  Node node_;
};

TEST_F(ParkedTest, ParkedForwardingIsAttachedOnceTheLinkIsFree) {
  // The names of the flag and flow files are the link's net and node in hexadecimal, four digits
  // each: 5020 is 139c, so 2:5020/2 gives 139c0002.
  writeFile(node_.path("out/139c0002.bsy"), "1\n");
  writeFile(node_.path("out/139c0003.bsy"), "1\n");
  ASSERT_EQ(0, node_.run({"-q", "send", "F.ZIP", "AREA", "2:5020/2"}).exitCode);
  ASSERT_EQ(0, node_.run({"-q", "send", "F.ZIP", "AREA", "2:5020/3"}).exitCode);
  // A TIC whose name is not one that parking gives; it has to be left where it is, however often
  // the parked ones are retried.
  writeFile(node_.path("busy/busy.mvr/notaparkedname.tic"), "File x\r\n");
  // Two parked forwardings, one for each busy link, and the stray TIC.
  ASSERT_EQ(3u, names("busy/busy.mvr").size());
  // Still busy: nothing moves.
  ASSERT_EQ(0, node_.run({"-q"}).exitCode);
  EXPECT_EQ(3u, names("busy/busy.mvr").size());
  EXPECT_FALSE(fs::exists(node_.path("out/139c0002.flo")));

  fs::remove(node_.path("out/139c0002.bsy"));
  fs::remove(node_.path("out/139c0003.bsy"));
  // A run without any command is enough to retry the parked forwardings.
  ASSERT_EQ(0, node_.run({"-q"}).exitCode);
  EXPECT_EQ((std::vector<std::string>{"notaparkedname.tic"}), names("busy/busy.mvr"));
  auto tics = names("ticout");
  // One TIC for two forwardings, because 2:5020/3 takes its files without one.
  ASSERT_EQ(1u, tics.size());
  std::string file = node_.path("files/area/F.ZIP");
  // The flow file lists the file as it is and the TIC behind a ^, which tells the mailer to delete
  // it once sent. The file in the area must not carry that mark, or it would be lost after the
  // first transfer.
  EXPECT_EQ(file + "\n^" + node_.path("ticout/" + tics[0]) + "\n",
            readText(node_.path("out/139c0002.flo")));
  EXPECT_EQ(file + "\n", readText(node_.path("out/139c0003.flo")));
  EXPECT_TRUE(node_.logged("6 Forwarding save file F.ZIP for 2:5020/2"));
  // The test removed its own flag before the run, so one found here would have been left behind by
  // the run and would block the link.
  EXPECT_FALSE(fs::exists(node_.path("out/139c0002.bsy")));
}

TEST_F(ParkedTest, CleanKeepsWhatPendingTicsName) {
  for (const char* name : {"KEPT.ZIP", "PARKED.ZIP", "GONE.ZIP", "ALSO.GONE"}) {
    writeFile(node_.path("pass/") + name, name);
  }
  // No TIC names this file; it stays because of its extension, as subdir stays because it is a
  // directory.
  writeFile(node_.path("pass/KEEP.TIC"), "not ours to remove");
  fs::create_directories(node_.path("pass/subdir"));
  // Names KEPT.ZIP in lower case, and the next TIC names it again: letter case and duplicates must
  // not matter.
  writeFile(node_.path("ticout/aaaaaaaa.tic"), "File kept.zip\r\nArea PASS\r\n");
  writeFile(node_.path("ticout/bbbbbbbb.tic"), "File KEPT.ZIP\r\nArea PASS\r\n");
  // A readable TIC without a File line protects nothing, but it does not stop the cleaning either,
  // since GONE.ZIP is still removed.
  writeFile(node_.path("ticout/cccccccc.tic"), "Area PASS\r\n");  // no File line
  // A parked forwarding still needs its file, so this place counts as much as ticout does.
  writeFile(node_.path("busy/busy.mvr/dddddddd.tic"), "File PARKED.ZIP\r\nArea PASS\r\n");
  ASSERT_EQ(0, node_.run({"-q", "clean"}).exitCode);
  EXPECT_EQ((std::vector<std::string>{"KEEP.TIC", "KEPT.ZIP", "PARKED.ZIP", "subdir"}),
            names("pass"));
  EXPECT_TRUE(
      node_.logged("6 Remove file " + node_.path("pass/GONE.ZIP") + " from passthrough dir"));
}

TEST_F(ParkedTest, CleanRemovesNothingWhenAPlaceCannotBeRead) {
  if (!symbolicLinksCanBeMade()) GTEST_SKIP() << "symbolic links cannot be made here";
  writeFile(node_.path("pass/ORPHAN.ZIP"), "x");
  // A link that points at itself cannot be listed, not even by root.
  fs::create_symlink(node_.path("ticout"), node_.path("ticout"));
  // The run still ends with 0; the refusal to clean shows only in the level 9 log line.
  ASSERT_EQ(0, node_.run({"-q", "clean"}).exitCode);
  EXPECT_TRUE(fs::exists(node_.path("pass/ORPHAN.ZIP")));
  EXPECT_TRUE(node_.logged("9 Cannot read pending TIC files in " + node_.path("ticout/") +
                           ": the passthrough directory is left alone"));
}

TEST_F(ParkedTest, CleanRemovesNothingWhenAPendingTicCannotBeRead) {
  // A directory with a TIC's name stands in for a TIC that cannot be read as a file.
  writeFile(node_.path("pass/NAMED.ZIP"), "x");
  // Which file this TIC names is not known: it may be NAMED.ZIP.
  fs::create_directories(node_.path("ticout/aaaaaaaa.tic"));
  // This TIC is readable and names another file. If the unreadable one were merely skipped,
  // NAMED.ZIP would look unneeded and be deleted, so one unreadable TIC has to stop the whole
  // cleaning.
  writeFile(node_.path("ticout/bbbbbbbb.tic"), "File OTHER.ZIP\r\nArea PASS\r\n");
  ASSERT_EQ(0, node_.run({"-q", "clean"}).exitCode);
  EXPECT_TRUE(fs::exists(node_.path("pass/NAMED.ZIP")));
  EXPECT_TRUE(node_.logged("9 Cannot read pending TIC files in " + node_.path("ticout/") +
                           ": the passthrough directory is left alone"));
}

// The counterpart of the two tests above: having no pending TICs is not the same as failing to
// read them, so here the cleaning goes ahead and spares only the .TIC file.
TEST_F(ParkedTest, CleanWithNoPendingTicsEmptiesThePassthroughDirectory) {
  writeFile(node_.path("pass/A.ZIP"), "a");
  writeFile(node_.path("pass/B.TIC"), "b");
  ASSERT_EQ(0, node_.run({"-q", "clean"}).exitCode);
  EXPECT_EQ((std::vector<std::string>{"B.TIC"}), names("pass"));
}

}  // namespace
}  // namespace movra_test
