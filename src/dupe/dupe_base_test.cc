// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "dupe/dupe_base.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_platform.h"
#include "test_support.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using movra_test::readFile;
using movra_test::writeFile;

// Runs the dupe base against a real file in a temporary directory and checks both its answers and
// the bytes it leaves. The usual path is to fill a file through one DupeBase, perhaps damage it or
// move the clock, then open it with another and read the LoadReport. The expected sizes and cut
// positions all follow from a 32-byte header and records of 16 bytes. Keys must come from a base
// opened on the same file, since two files hash the same names differently.
constexpr int64_t kDay = 86400;
// A fixed clock, so that ages at the edge of the history are exact to the second.
constexpr int64_t kNow = 1'800'000'000;

class DupeBaseTest : public ::testing::Test {
 protected:
  // The same file for every open in a test, so a second DupeBase reads what the first one left.
  std::string path() const { return dir_.file("state/dupes.mvr"); }

  // Opens the base afresh at `now` with a history of 30 days.
  DupeBase::LoadReport open(DupeBase& base, int64_t now = kNow) {
    DupeBase::LoadReport report;
    std::string err;
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so need
    // a void function.
    EXPECT_TRUE(base.open(path(), now, 30 * kDay, &report, &err)) << err;
    return report;
  }

  // A base holding the files F0 .. F(n-1) of AREA, tossed a minute apart up to kNow.
  void fill(int n) {
    // Local to this call: later opens in the test learn of the entries from the file alone.
    DupeBase base;
    open(base);
    std::string err;
    for (int i = 0; i < n; ++i) {
      // For n = 8, F0 is tossed at kNow - 480 and F7 at kNow - 60. A failed ASSERT leaves only
      // fill, not the test that called it.
      ASSERT_TRUE(base.add(keyOf(base, i), kNow - (n - i) * 60, &err)) << err;
    }
  }
  static uint64_t keyOf(const DupeBase& base, int i) {
    return base.keyOf("AREA", "F" + std::to_string(i), 100, 0x1234);
  }

  // googletest builds a new fixture for each test, so no test sees another's files.
  movra_test::ScopedTempDir dir_;
};

TEST_F(DupeBaseTest, KeepsWhatWasTossedAcrossRuns) {
  fill(3);
  DupeBase base;
  DupeBase::LoadReport report = open(base);
  EXPECT_FALSE(report.created);
  EXPECT_EQ(3u, report.entries);
  EXPECT_EQ(-1, report.cutAt);
  // The header and three records: 80 bytes.
  EXPECT_EQ(32u + 3 * 16, fs::file_size(path()));
  EXPECT_TRUE(base.contains(keyOf(base, 0), kNow));
  EXPECT_TRUE(base.contains(base.keyOf("area", "f2", 100, 0x1234), kNow)) << "letter case";
  EXPECT_FALSE(base.contains(base.keyOf("AREA", "F2", 100, 0x1235), kNow)) << "another CRC";
  EXPECT_FALSE(base.contains(base.keyOf("AREA", "F2", 101, 0x1234), kNow)) << "another size";
  EXPECT_FALSE(base.contains(base.keyOf("OTHER", "F2", 100, 0x1234), kNow)) << "another area";
  // F3 was never added; fill(3) stops at F2.
  EXPECT_FALSE(base.contains(keyOf(base, 3), kNow));
}

TEST_F(DupeBaseTest, EachBaseHashesWithItsOwnKey) {
  DupeBase one, two;
  std::string err;
  DupeBase::LoadReport report;
  ASSERT_TRUE(one.open(dir_.file("one"), kNow, kDay, &report, &err)) << err;
  ASSERT_TRUE(two.open(dir_.file("two"), kNow, kDay, &report, &err)) << err;
  // Same area, name, size and CRC, so only the key of each file can make the hashes differ.
  EXPECT_NE(one.keyOf("A", "F", 1, 2), two.keyOf("A", "F", 1, 2));
}

TEST_F(DupeBaseTest, ExpiredEntriesAreNoDupesAndAreCompactedAway) {
  fill(8);
  // Seven of the eight were tossed more than 30 days before this run.
  const int64_t later = kNow + 30 * kDay - 90;
  // At `later`, F7 (kNow - 60) is 30 days less 30 seconds old and stays; F6 (kNow - 120) is 30
  // days and 30 seconds old and goes.
  DupeBase base;
  DupeBase::LoadReport report = open(base, later);
  EXPECT_EQ(1u, report.entries);
  EXPECT_EQ(7u, report.dropped);
  EXPECT_TRUE(report.compacted);
  EXPECT_EQ(32u + 16, fs::file_size(path()));
  EXPECT_FALSE(base.contains(keyOf(base, 6), later));
  EXPECT_TRUE(base.contains(keyOf(base, 7), later));
  std::string err;
  // F6 is appended to the compacted file; the reopening below shows that the new record starts on
  // a record boundary, as nothing is cut.
  ASSERT_TRUE(base.add(keyOf(base, 6), later, &err)) << err;

  DupeBase again;
  report = open(again, later);
  EXPECT_EQ(2u, report.entries);
  EXPECT_EQ(-1, report.cutAt);
  EXPECT_TRUE(again.contains(keyOf(again, 6), later));
}

TEST_F(DupeBaseTest, AFewDeadRecordsStayUntilTheyAreAQuarter) {
  fill(8);
  DupeBase base;
  // F0 has expired: one dead record in eight is not worth a rewrite.
  DupeBase::LoadReport report = open(base, kNow + 30 * kDay - 8 * 60 + 30);
  EXPECT_EQ(7u, report.entries);
  EXPECT_EQ(1u, report.dropped);
  EXPECT_FALSE(report.compacted);
  // The dead record is still on disk, though it is not counted among the entries.
  EXPECT_EQ(32u + 8 * 16, fs::file_size(path()));
}

TEST_F(DupeBaseTest, ATornTailIsCutBackAtEverySize) {
  fill(3);
  const std::string whole = readFile(path());
  // From 79 bytes down to the bare header of 32. Each pass starts again from `whole`, so the F9
  // added by one pass is not there in the next.
  for (size_t size = whole.size() - 1; size >= 32; --size) {
    SCOPED_TRACE(size);
    writeFile(path(), whole.substr(0, size));
    DupeBase base;
    DupeBase::LoadReport report = open(base);
    // For size 70: (70 - 32) / 16 = 2 whole records, a cut at 64 and 6 bytes cut off.
    size_t records = (size - 32) / 16;
    EXPECT_EQ(records, report.entries);
    // The header is itself two records long, so a size divisible by 16 ends on a record boundary
    // and there is nothing to cut.
    if (size % 16 == 0) {
      EXPECT_EQ(-1, report.cutAt);
    } else {
      EXPECT_EQ(static_cast<int64_t>(32 + records * 16), report.cutAt);
      EXPECT_EQ(static_cast<int64_t>(size % 16), report.cutBytes);
    }
    EXPECT_EQ(32 + records * 16, fs::file_size(path()));
    std::string err;
    // An append after the cut must follow the last whole record directly, or the next open would
    // not find it.
    ASSERT_TRUE(base.add(keyOf(base, 9), kNow, &err)) << err;
    DupeBase again;
    EXPECT_EQ(records + 1, open(again).entries);
    EXPECT_TRUE(again.contains(keyOf(again, 9), kNow));
  }
}

TEST_F(DupeBaseTest, ARecordThatFailsItsCheckEndsTheBase) {
  fill(3);
  std::string bytes = readFile(path());
  // Byte 73 of the file: the third record starts at 64. One flipped bit must be enough to fail the
  // check.
  bytes[32 + 2 * 16 + 9] ^= 0x40;  // the time of the last record
  writeFile(path(), bytes);
  DupeBase base;
  DupeBase::LoadReport report = open(base);
  EXPECT_EQ(2u, report.entries);
  // The cut is at 64, where the damaged record starts, so the two before it are kept.
  EXPECT_EQ(32 + 2 * 16, report.cutAt);
  EXPECT_FALSE(base.contains(keyOf(base, 2), kNow));
}

TEST_F(DupeBaseTest, AnotherFileIsLeftAsItIs) {
  for (const std::string& content :
       {std::string("files.bbs of an area\n"), std::string("MovraDup") + std::string(24, '\x7f')}) {
    writeFile(path(), content);
    DupeBase base;
    DupeBase::LoadReport report;
    std::string err;
    EXPECT_FALSE(base.open(path(), kNow, kDay, &report, &err));
    EXPECT_NE(std::string::npos, err.find(path() + ": ")) << err;
    // A refused open must not write: the content is the same byte for byte.
    EXPECT_EQ(content, readFile(path()));
  }
}

// What a power cut leaves of a base whose data had not reached the disk.
TEST_F(DupeBaseTest, AFileWithoutItsHeaderBecomesANewBase) {
  // An empty file, a header's length of NUL bytes, and a length of header and three records.
  for (const std::string& content : {std::string(), std::string(32, '\0'), std::string(80, '\0')}) {
    SCOPED_TRACE(content.size());
    writeFile(path(), content);
    DupeBase base;
    DupeBase::LoadReport report = open(base);
    EXPECT_TRUE(report.created);
    EXPECT_EQ(0u, report.entries);
    // For the 80-byte case this shows that the NUL bytes after the header are gone too.
    EXPECT_EQ(32u, fs::file_size(path()));
    EXPECT_EQ("MovraDup", readFile(path()).substr(0, 8));
  }
}

TEST_F(DupeBaseTest, RecordsOfNulBytesAreCutOff) {
  fill(2);
  // Two and a half records of NUL bytes after byte 64; they must not load as entries and are cut
  // in one piece of 40 bytes.
  writeFile(path(), readFile(path()) + std::string(40, '\0'));
  DupeBase base;
  DupeBase::LoadReport report = open(base);
  EXPECT_EQ(2u, report.entries);
  EXPECT_EQ(32 + 2 * 16, report.cutAt);
  EXPECT_EQ(40, report.cutBytes);
  EXPECT_EQ(32u + 2 * 16, fs::file_size(path()));
}

// A full disk stops an append part way: the file is cut back to its last whole record.
TEST_F(DupeBaseTest, AnAppendThatFailsLeavesNoPartOfItsRecord) {
  fill(2);
  DupeBase base;
  open(base);
  std::string err;
  bool added;
  {
    // The third record would fill bytes 64 to 79, but the limit of 71 lets only 7 of its bytes
    // through. The block ends the limit before the later add.
    movra_test::FileSizeLimit limit(32 + 2 * 16 + 7);
    if (!limit.active()) GTEST_SKIP() << "no file size limit";
    added = base.add(keyOf(base, 5), kNow, &err);
  }
  EXPECT_FALSE(added);
  EXPECT_NE(std::string::npos, err.find(path() + ": write error")) << err;
  EXPECT_EQ(32u + 2 * 16, fs::file_size(path()));
  // The failed entry must not stay in memory either, or the file would be taken for a dupe in this
  // run and not in the next.
  EXPECT_FALSE(base.contains(keyOf(base, 5), kNow));
  ASSERT_TRUE(base.add(keyOf(base, 6), kNow, &err)) << err;

  DupeBase again;
  DupeBase::LoadReport report = open(again);
  // F0, F1 and F6; the failed F5 left no trace.
  EXPECT_EQ(3u, report.entries);
  EXPECT_EQ(-1, report.cutAt);
}

}  // namespace
}  // namespace movra
