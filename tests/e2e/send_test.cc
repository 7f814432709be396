// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The send command: one file of an area to one link, through the outbound the mailer reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "corvane/file_status.h"
#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Each test sends from an area directory and then reads what the run left in the outbound, the TIC
// directories and the log. The links cover a plain node, a point and a node of another zone, since
// each has its own form of flow file name.
class SendTest : public ::testing::Test {
 protected:
  SendTest() {
    node_.line("outbound $configDir/out")
        .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2")
        .line("Link 2:5020/3.7")
        .line("  ticPassword pw3")
        .line("Link 1:2/3");
    // The content is 13 bytes long, which the Size line of the expected TIC repeats. The two lines
    // of the files.bbs entry become two Desc lines there.
    writeFile(node_.path("files/nodelist/NODELIST.Z12"), "nodelist data");
    writeFile(node_.path("files/nodelist/files.bbs"),
              "NODELIST.Z12 Weekly nodelist\n             second line\n");
  }

  // The TIC files in `dir`.
  std::vector<fs::path> tics(const std::string& dir) const {
    std::vector<fs::path> found;
    // With an error code, a directory that does not exist gives an empty result instead of an
    // exception, so tests can also ask for directories that a run may not have made.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(node_.path(dir), ec)) {
      // The suffix is compared in lower case only, and directories below this one are not
      // searched.
      if (e.path().extension() == ".tic") found.push_back(e.path());
    }
    return found;
  }

  Node node_;
};

TEST_F(SendTest, WritesTicAndFlowLines) {
  if (onWindows()) GTEST_SKIP() << "file names that differ in case only name one file here";
  RunResult r = node_.run({"-q", "send", "nodelist.z12", "NODELIST", "2:5020/2"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  auto written = tics("pass");
  ASSERT_EQ(1u, written.size());
  std::string tic = readFile(written[0]);
  // The expression has to match the whole TIC, so it fixes the order of the lines and their CRLF
  // ends. Only the CRC and the time in the Path line are left open.
  std::regex expected(
      "Created by Movra, written by Vandrel\r\n"
      "File NODELIST\\.Z12\r\nArea NODELIST\r\n"
      "Desc Weekly nodelist\r\nDesc second line\r\n"
      "From 2:5020/1\r\nTo 2:5020/2\r\nOrigin 2:5020/1\r\nSize 13\r\nCrc [0-9A-F]{8}\r\n"
      "Path 2:5020/1 [0-9]+ [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4} UTC "
      "Movra 1\\.0\\.0-stable/lnx\r\n"
      "Seenby 2:5020/2\r\n");
  EXPECT_TRUE(std::regex_match(tic, expected)) << tic;
  // Adaptcase found the upper-case file; the flow file lists it, then its TIC for deletion.
  EXPECT_EQ(node_.path("files/nodelist/NODELIST.Z12") + "\n^" + written[0].string() + "\n",
            readText(node_.path("out/139c0002.flo")));
  // A busy file left behind would make later sends treat the link as busy.
  EXPECT_FALSE(fs::exists(node_.path("out/139c0002.bsy")));
  EXPECT_TRUE(node_.logged("C Start file send (nodelist.z12 in NODELIST to 2:5020/2)"));
  EXPECT_TRUE(node_.logged("7 Forwarding NODELIST.Z12 with tic " + written[0].filename().string() +
                           " for 2:5020/2"));
}

TEST_F(SendTest, OutboundNamesForPointsZonesAndFlavours) {
  struct Case {
    std::string linkLines;
    std::string address;
    std::string flowFile;
  } cases[] = {
      {"", "2:5020/3.7", "out/139c0003.pnt/00000007.flo"},
      {"", "1:2/3", "out.001/00020003.flo"},
      {"  fileFlavour crash", "2:5020/9", "out/139c0009.clo"},
      {"  fileFlavour hold", "2:5020/9", "out/139c0009.hlo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flowFile);
    // A fresh node for each case keeps the crash and hold settings of 2:5020/9 apart.
    Node node;
    node.line("outbound $configDir/out").line("FileArea A $configDir/files/a");
    if (c.address == "2:5020/9") node.line("Link 2:5020/9").line(c.linkLines);
    node.line("Link 2:5020/3.7").line("Link 1:2/3");
    writeFile(node.path("files/a/f.zip"), "x");
    RunResult r = node.run({"-q", "send", "f.zip", "A", c.address});
    EXPECT_EQ(0, r.exitCode) << r.err;
    // Position 0 means that the flow file starts with the sent file; the "^" after it opens the
    // line of the TIC, whose name is not fixed here.
    EXPECT_EQ(0u, readText(node.path(c.flowFile)).find(node.path("files/a/f.zip") + "\n^"));
  }
}

// The busy file is there before the run and belongs to someone else, so it must survive unchanged,
// as must the flow file. The TIC waits in a directory of its own, and the send still counts as a
// success.
TEST_F(SendTest, BusyLinkGetsItsTicInBusyDirAndAnUntouchedFlowFile) {
  writeFile(node_.path("out/139c0002.flo"), "/earlier/file\n");
  writeFile(node_.path("out/139c0002.bsy"), "12345\n");
  RunResult r = node_.run({"-q", "send", "NODELIST.Z12", "NODELIST", "2:5020/2"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("/earlier/file\n", readText(node_.path("out/139c0002.flo")));
  EXPECT_EQ("12345\n", readFile(node_.path("out/139c0002.bsy")));
  EXPECT_EQ(1u, tics("busy/busy.mvr").size());
  EXPECT_TRUE(tics("pass").empty());
  for (const auto& line : node_.log()) EXPECT_EQ(std::string::npos, line.find("Forwarding"));
}

TEST_F(SendTest, FileboxLinkGetsAHardLink) {
  if (kBackupStreamLinks && underWine()) {
    GTEST_SKIP() << "wine's BackupWrite is a stub that makes no link";
  }
  node_.line("fileBoxesDir $configDir/boxes").line("Link 2:5020/4").line("  useFileBox");
  node_.line("FileArea BOXED $configDir/files/nodelist 2:5020/4");
  RunResult r = node_.run({"-q", "send", "NODELIST.Z12", "BOXED", "2:5020/4"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  // A filebox is named by zone, net, node and point, with 0 for no point.
  std::string boxed = node_.path("boxes/2.5020.4.0/NODELIST.Z12");
  EXPECT_TRUE(corvane::sameFile(node_.path("files/nodelist/NODELIST.Z12"), boxed));
  // Two names for one file: the area's and the box's. A copy would have a count of 1.
  EXPECT_EQ(2u, movra_test::linkCount(boxed));
  EXPECT_EQ(1u, tics("boxes/2.5020.4.0").size());
  // A file in the box needs no flow file to announce it.
  EXPECT_FALSE(fs::exists(node_.path("out/139c0004.flo")));
  EXPECT_TRUE(node_.logged("S Linked: " + node_.path("files/nodelist/NODELIST.Z12")));
  EXPECT_TRUE(node_.logged("S     to: " + boxed));
}

TEST_F(SendTest, TicDirPerLinkAndSendWithoutTic) {
  node_.line("ticDirPerLink").line("Link 2:5020/5").line("  sendWithoutTic");
  node_.line("FileArea B $configDir/files/nodelist 2:5020/2 2:5020/5");
  ASSERT_EQ(0, node_.run({"-q", "send", "NODELIST.Z12", "B", "2:5020/2"}).exitCode);
  EXPECT_EQ(1u, tics("out/139c0002.sep").size());
  ASSERT_EQ(0, node_.run({"-q", "send", "NODELIST.Z12", "B", "2:5020/5"}).exitCode);
  // The comparison is exact: no "^" line follows, as there is no TIC to delete.
  EXPECT_EQ(node_.path("files/nodelist/NODELIST.Z12") + "\n",
            readText(node_.path("out/139c0005.flo")));
  EXPECT_TRUE(node_.logged("7 Forwarding NODELIST.Z12 for 2:5020/5"));
}

TEST_F(SendTest, ForwardCopySendsACopyFromThePassthroughDirectory) {
  node_.line("FileArea COPIED $configDir/files/nodelist -forwardCopy 2:5020/2");
  ASSERT_EQ(0, node_.run({"-q", "send", "NODELIST.Z12", "COPIED", "2:5020/2"}).exitCode);
  EXPECT_EQ("nodelist data", readFile(node_.path("pass/NODELIST.Z12")));
  // The flow file has to name the copy, not the file in the area.
  EXPECT_EQ(0u, readText(node_.path("out/139c0002.flo")).find(node_.path("pass/NODELIST.Z12")));
}

// A wrong area, link or file name is reported on standard error but leaves the exit code at 0. A
// missing address gives the same message as an unknown link.
TEST_F(SendTest, Failures) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    std::string logged;
  } cases[] = {
      {{"send", "NODELIST.Z12", "NOSUCH", "2:5020/2"}, "Error: Filearea not found\n", ""},
      {{"send", "NODELIST.Z12", "NODELIST", "2:5020/99"}, "Error: Link not found\n", ""},
      {{"send", "NODELIST.Z12", "NODELIST"}, "Error: Link not found\n", ""},
      {{"send", "MISSING.ZIP", "NODELIST", "2:5020/2"},
       "Error: File not found\n",
       "6 File " + node_.path("files/nodelist/MISSING.ZIP") + ", not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    RunResult r = node_.run(c.args);
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ(c.err, r.err);
    if (!c.logged.empty()) {
      EXPECT_TRUE(node_.logged(c.logged)) << c.logged;
    }
    // The same arguments behind -q must print nothing.
    std::vector<std::string> quietArgs = {"-q"};
    quietArgs.insert(quietArgs.end(), c.args.begin(), c.args.end());
    EXPECT_EQ("", node_.run(quietArgs).err);
  }
  EXPECT_FALSE(fs::exists(node_.path("out/139c0002.flo")));
}

TEST_F(SendTest, ASendThatQueuedNothingFails) {
  // A plain file stands where the parent of the TIC directory should be, so the directory cannot
  // be made, not even by root.
  writeFile(node_.path("blocker"), "");
  node_.line("ticOutDir $configDir/blocker/tics");
  RunResult r = node_.run({"send", "NODELIST.Z12", "NODELIST", "2:5020/2"});
  EXPECT_EQ(71, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("Error: File not sent (see the log)\n")) << r.err;
  // Without its TIC the file must not be queued either.
  EXPECT_FALSE(fs::exists(node_.path("out/139c0002.flo")));
  // Unlike the message, the exit code does not depend on -q, so a script can still notice the
  // failure.
  EXPECT_EQ(71, node_.run({"-q", "send", "NODELIST.Z12", "NODELIST", "2:5020/2"}).exitCode);
}

}  // namespace
}  // namespace movra_test
