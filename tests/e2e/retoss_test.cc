// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Retoss: TIC files a toss refused, put back and tossed again once the sysop mended the cause.
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Our address 2:5020/1; link A 2:5020/2 sends, B 2:5020/3 gets the area's files.
class RetossTest : public ::testing::Test {
 protected:
  RetossTest() {
    node_.line("  ticPassword pwa")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/3")
        .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3");
  }

  void fromA(const std::string& inbound, const std::string& tic, const std::string& file,
             const std::string& area, const std::string& password = "pwa") {
    node_.receive(inbound, tic, file, "content of " + file, area,
                  "From 2:5020/2\r\nPw " + password + "\r\n");
  }

  bool exists(const std::string& relative) const { return fs::exists(node_.path(relative)); }

  Node node_;
};

TEST_F(RetossTest, RefusedTicsAreTossedOnceTheCauseIsMended) {
  fromA("in", "a.tic", "NEWAREA.ZIP", "NEWAREA");            // no such area yet
  fromA("protin", "b.tic", "WRONGPW.ZIP", "NODELIST", "x");  // a wrong password, not mended
  fromA("in", "c.tic", "GONE.ZIP", "NEWAREA");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  ASSERT_TRUE(exists("in/a.acs"));
  ASSERT_TRUE(exists("protin/b.sec"));
  ASSERT_TRUE(exists("in/c.acs"));
  fs::remove(node_.path("in/GONE.ZIP"));  // the sysop cleaned the inbound meanwhile

  node_.line("FileArea NEWAREA $configDir/files/newarea 2:5020/2 2:5020/3");
  RunResult r = node_.run({"-q", "retoss"});
  ASSERT_EQ(0, r.exitCode) << r.err;

  EXPECT_EQ("content of NEWAREA.ZIP", readFile(node_.path("files/newarea/NEWAREA.ZIP")));
  EXPECT_FALSE(exists("in/a.acs"));
  EXPECT_FALSE(exists("in/a.tic"));
  EXPECT_NE(std::string::npos, readText(node_.path("out/139c0003.flo")).find("NEWAREA.ZIP"));
  EXPECT_TRUE(
      node_.logged("6 Put back " + node_.path("in/a.acs") + " as " + node_.path("in/a.tic")));

  // Refused again: the one TIC file under its reject extension again, no second copy.
  EXPECT_TRUE(exists("protin/b.sec"));
  EXPECT_FALSE(exists("protin/b.tic"));
  EXPECT_FALSE(exists("protin/b.se0"));
  EXPECT_TRUE(exists("protin/WRONGPW.ZIP"));
  EXPECT_TRUE(node_.logged("9 Wrong Password from 2:5020/2"));

  EXPECT_TRUE(exists("in/c.acs"));
  EXPECT_TRUE(
      node_.logged("6 Left " + node_.path("in/c.acs") + ": its file GONE.ZIP is not there"));

  EXPECT_TRUE(node_.logged("C Put back 1 *.sec TIC files, 0 left"));
  EXPECT_TRUE(node_.logged("C Put back 1 *.acs TIC files, 1 left"));
  EXPECT_TRUE(node_.logged("C Put back 0 *.bad TIC files, 0 left"));
  EXPECT_TRUE(node_.logged("C Put back 0 *.ntu TIC files, 0 left"));
  auto log = node_.log();
  auto putBack = std::find(log.begin(), log.end(), "C Put back 0 *.ntu TIC files, 0 left");
  EXPECT_NE(log.end(), std::find(putBack, log.end(), "C Start tossing..."))
      << "put back before the toss";
}

TEST_F(RetossTest, OnlyTheNamedExtensionIsPutBack) {
  fromA("in", "a.tic", "ONE.ZIP", "NEWAREA");
  fromA("in", "b.tic", "TWO.ZIP", "NODELIST", "x");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  node_.line("FileArea NEWAREA $configDir/files/newarea 2:5020/2");
  ASSERT_EQ(0, node_.run({"-q", "retoss", "sec"}).exitCode);
  EXPECT_TRUE(exists("in/b.sec"));
  EXPECT_TRUE(exists("in/a.acs"));
  EXPECT_FALSE(exists("files/newarea/ONE.ZIP"));
  EXPECT_TRUE(node_.logged("C Put back 1 *.sec TIC files, 0 left"));
  EXPECT_FALSE(node_.logged("C Put back 0 *.acs TIC files, 0 left"));
}

// A new TIC file of the same name arrived meanwhile: the one put back takes another name and
// both are tossed.
TEST_F(RetossTest, APendingTicOfTheSameNameIsNeverReplaced) {
  fromA("in", "a.tic", "OLD.ZIP", "NEWAREA");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  ASSERT_TRUE(exists("in/a.acs"));
  fromA("in", "a.tic", "NEW.ZIP", "NODELIST");
  node_.line("FileArea NEWAREA $configDir/files/newarea 2:5020/2");
  ASSERT_EQ(0, node_.run({"-q", "retoss", "all"}).exitCode);
  EXPECT_EQ("content of OLD.ZIP", readFile(node_.path("files/newarea/OLD.ZIP")));
  EXPECT_EQ("content of NEW.ZIP", readFile(node_.path("files/nodelist/NEW.ZIP")));
  EXPECT_TRUE(fs::is_empty(node_.path("in")));
}

}  // namespace
}  // namespace movra_test
