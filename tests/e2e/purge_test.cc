// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// `movra purge`: old files and files beyond the newest an area keeps go with their files.bbs
// entries; what waiting work names, passthrough areas and newer refused TIC files stay.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Makes `path` look `days` old.
void age(const std::string& path, int days) {
  // Counts whole 24-hour days back from the file clock's present, so 40 gives a time 960 hours
  // ago. Writing the file again would reset this, so call it after the content is in place.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
}

// One node with an area for each purge rule. GoogleTest builds a new fixture for each case, so
// files aged or purged in one case do not reach the next.
class PurgeTest : public ::testing::Test {
 protected:
  // OLD goes by age, FEW by count, and KEEP sets its own 0 against the general purgeDays 60, so
  // its 400-day-old file has to survive. Link 2:5020/3 is there for the flow file of the
  // waiting-work case.
  PurgeTest() {
    node_.line("outbound $configDir/out")
        .line("Link 2:5020/3")
        .line("FileArea OLD $configDir/files/old -purgeDays 30 2:5020/2 2:5020/3")
        .line("FileArea FEW $configDir/files/few -purgeKeep 2 2:5020/2")
        .line("FileArea KEEP $configDir/files/keep -purgeDays 0 2:5020/2")
        .line("FileArea PASS passthrough 2:5020/2")
        .line("purgeDays 60");
  }

  // A file of `area` described in its files.bbs, `days` old.
  void file(const std::string& area, const std::string& name, int days) {
    const std::string path = node_.path("files/" + area + "/" + name);
    writeFile(path, name);
    age(path, days);
    const std::string bbs = node_.path("files/" + area + "/files.bbs");
    // Rewrites the list with one more line, so entries stand in the order of the calls; the cases
    // compare the remaining text exactly and depend on that order.
    writeFile(bbs, readFile(bbs) + name + " About " + name + "\n");
  }

  bool exists(const std::string& relative) const { return fs::exists(node_.path(relative)); }
  std::string listed(const std::string& area) const {
    return readText(node_.path("files/" + area + "/files.bbs"));
  }

  Node node_;
};

TEST_F(PurgeTest, OldFilesAndSurplusGoWithTheirEntries) {
  file("old", "OLD.ZIP", 40);
  file("old", "NEW.ZIP", 1);
  // Ages run 10, 9, 8, 7 days for F0 to F3, all below 60, so only the count of two can remove any:
  // F0 and F1 go, F2 and F3 stay.
  for (int i = 0; i < 4; ++i) file("few", "F" + std::to_string(i) + ".ZIP", 10 - i);
  file("keep", "ANCIENT.ZIP", 400);
  // The list itself is made older than the area's 30 days; the check of its text below fails if
  // the purge takes it for an old file.
  age(node_.path("files/old/files.bbs"), 400);
  RunResult r = node_.run({"purge"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_FALSE(exists("files/old/OLD.ZIP"));
  EXPECT_TRUE(exists("files/old/NEW.ZIP"));
  EXPECT_EQ("NEW.ZIP About NEW.ZIP\n", listed("old"));
  EXPECT_FALSE(exists("files/few/F0.ZIP"));
  EXPECT_FALSE(exists("files/few/F1.ZIP"));
  EXPECT_EQ("F2.ZIP About F2.ZIP\nF3.ZIP About F3.ZIP\n", listed("few"));
  EXPECT_TRUE(exists("files/keep/ANCIENT.ZIP"));
  EXPECT_TRUE(node_.logged("6 Purged OLD.ZIP from area OLD"));
  RunResult status = node_.run({"status"});
  EXPECT_NE(std::string::npos, status.out.find("Last purge: ")) << status.out;
  // The three are OLD.ZIP, F0.ZIP and F1.ZIP, summed over the areas of one run.
  EXPECT_NE(std::string::npos, status.out.find(", 3 file(s) of ")) << status.out;
}

TEST_F(PurgeTest, ADryRunListsAndChangesNothing) {
  file("old", "OLD.ZIP", 40);
  const std::string before = treeFingerprint(node_.path("files"));
  RunResult r = node_.run({"purge", "OLD", "--dry-run"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("Would purge OLD.ZIP from area OLD (40 days old)"))
      << r.out;
  EXPECT_EQ(before, treeFingerprint(node_.path("files")));
}

TEST_F(PurgeTest, WhatWaitingWorkNamesStays) {
  file("old", "QUEUED.ZIP", 40);
  file("old", "GONE.ZIP", 40);
  // 139c0003 is net 5020 and node 3 in hexadecimal, the flow file of link 2:5020/3. Both files are
  // 40 days old, so this line alone is what keeps QUEUED.ZIP.
  writeFile(node_.path("out/139c0003.flo"),
            fs::absolute(node_.path("files/old/QUEUED.ZIP")).string() + "\n");
  // The area is configured as OLD; the lower-case name must find it too.
  RunResult r = node_.run({"purge", "old"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_TRUE(exists("files/old/QUEUED.ZIP"));
  EXPECT_FALSE(exists("files/old/GONE.ZIP"));
  EXPECT_EQ("QUEUED.ZIP About QUEUED.ZIP\n", listed("old"));
}

TEST_F(PurgeTest, AnAreaThatIsNotThereIsAFailure) {
  RunResult r = node_.run({"purge", "NOWHERE"});
  EXPECT_EQ(71, r.exitCode);
  EXPECT_TRUE(node_.logged("9 Cannot purge File Area NOWHERE: there is no such area"));
}

TEST_F(PurgeTest, RefusedTicsPastTheirDaysLeaveTheInbound) {
  // The first round has no refusedDir and expects expired files to be gone; the second expects
  // them moved there. Each round builds its own node, so nothing carries over.
  for (const std::string dir : {"", "$configDir/refused"}) {
    SCOPED_TRACE(dir);
    Node node;
    node.line("refusedDays 7");
    if (!dir.empty()) node.line("refusedDir " + dir);
    node.receive("in", "old.tic", "OLD.ZIP", "old", "AREA", "From 2:5020/2\r\n");
    fs::rename(node.path("in/old.tic"), node.path("in/old.bad"));
    // Only the TIC file is aged. OLD.ZIP was just written, so its removal has to follow from the
    // TIC file's age, not its own.
    age(node.path("in/old.bad"), 10);
    node.receive("in", "new.tic", "NEW.ZIP", "new", "AREA", "From 2:5020/2\r\n");
    fs::rename(node.path("in/new.tic"), node.path("in/new.sec"));
    // A refused TIC file whose file another TIC file still waits for leaves the file.
    node.receive("in", "shared.tic", "SHARED.ZIP", "shared", "AREA", "From 2:5020/2\r\n");
    // The copy names the same SHARED.ZIP as shared.tic, which stays in the inbound. Only the copy
    // is past the 7 days.
    writeFile(node.path("in/shared.dup"), readFile(node.path("in/shared.tic")));
    age(node.path("in/shared.dup"), 10);
    RunResult r = node.run({"purge"});
    ASSERT_EQ(0, r.exitCode) << r.err;
    EXPECT_FALSE(fs::exists(node.path("in/old.bad")));
    EXPECT_FALSE(fs::exists(node.path("in/OLD.ZIP")));
    EXPECT_FALSE(fs::exists(node.path("in/shared.dup")));
    EXPECT_TRUE(fs::exists(node.path("in/SHARED.ZIP")));
    EXPECT_TRUE(fs::exists(node.path("in/new.sec")));
    EXPECT_TRUE(fs::exists(node.path("in/NEW.ZIP")));
    if (!dir.empty()) {
      std::vector<fs::path> days;
      for (const auto& e : fs::directory_iterator(node.path("refused"))) days.push_back(e.path());
      // Stops the case before days[0] is used if the directory turned out empty.
      ASSERT_EQ(1u, days.size());
      EXPECT_EQ("old", readFile(days[0] / "OLD.ZIP"));
      EXPECT_TRUE(fs::exists(days[0] / "old.bad"));
    }
  }
}

// A purge killed at any moment leaves no files.bbs entry without its file; the next one
// finishes, and files.bbs and the files agree.
TEST_F(PurgeTest, AKilledPurgeLeavesNoEntryWithoutItsFile) {
  // The fixed seed repeats the same delays of 0 to 39 ms on every run; where the purge stands when
  // killed still varies with the machine's speed.
  std::mt19937 random(2027);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    Node node;
    node.line("FileArea OLD $configDir/files/old -purgeDays 30 2:5020/2");
    std::string bbs;
    for (int i = 0; i < 300; ++i) {
      const std::string name = "F" + std::to_string(i) + ".ZIP";
      writeFile(node.path("files/old/" + name), name);
      // Odd numbers are past the 30 days and even ones are not, which leaves 150 of the 300.
      age(node.path("files/old/" + name), i % 2 ? 40 : 1);
      bbs += name + " About it\n";
    }
    writeFile(node.path("files/old/files.bbs"), bbs);
    const int pid = node.start({"purge"});
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    node.kill(pid);
    // The killed process must have ended before the directory is read, or the check could see it
    // still changing.
    node.wait(pid);
    // After the kill only one direction is required: each listed name has its file, while a file
    // without an entry is allowed. After a full run the counts must match as well, which also
    // catches an empty list that the loop would pass.
    auto check = [&](bool finished) {
      for (const std::string& line : splitLines(readFile(node.path("files/old/files.bbs")))) {
        const std::string name = line.substr(0, line.find(' '));
        EXPECT_TRUE(fs::exists(node.path("files/old/" + name))) << name << " listed, not there";
      }
      if (!finished) return;
      int files = 0;
      for (const auto& e : fs::directory_iterator(node.path("files/old"))) {
        // Anything besides files.bbs counts, so a leftover working file in the area would break
        // the 150.
        files += e.path().filename() != "files.bbs";
      }
      EXPECT_EQ(150, files);
      EXPECT_EQ(150u, splitLines(readFile(node.path("files/old/files.bbs"))).size());
    };
    check(false);
    RunResult r = node.runAsIs({"purge"});
    ASSERT_EQ(0, r.exitCode) << r.err;
    check(true);
  }
}

}  // namespace
}  // namespace movra_test
