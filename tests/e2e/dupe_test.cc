// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The dupe base: a file that arrives a second time (from a second uplink, or round a loop) is
// neither placed nor forwarded again.
#include <gtest/gtest.h>
#include <zlib.h>

#include <ctime>
#include <filesystem>

#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Our address 2:5020/1; links A 2:5020/2 and B 2:5020/3 feed the area, C 2:5020/4 gets it.
class DupeTest : public ::testing::Test {
 protected:
  DupeTest() {
    // The first password is that of link A; pwb follows the Link line of B and so is B's. The
    // history of 10 days is what the expiry test counts on.
    node_.line("  ticPassword pwa")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("screenLogLevels \"\"")
        .line("dupeHistory 10")
        .line("Link 2:5020/3")
        .line("  ticPassword pwb")
        .line("Link 2:5020/4")
        .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3 2:5020/4");
  }

  void receive(const std::string& tic, const std::string& from, const std::string& password,
               const std::string& content, const std::string& file = "NODELIST.Z12") {
    // The area is always sent in lower case while the configuration has NODELIST, so each toss
    // also relies on area names matching in either case. The password must be the one the
    // constructor gave to the sending link.
    node_.receive("in", tic, file, content, "nodelist",
                  "From " + from + "\r\nOrigin 2:222/2\r\nPw " + password + "\r\n");
  }

  bool exists(const std::string& relative) const { return fs::exists(node_.path(relative)); }
  std::string flowOfC() const { return readText(node_.path("out/139c0004.flo")); }
  // Each forwarding of the file to C (a newer one takes the queued one's place in its flow file).
  int forwardsToC() const {
    const std::string head = "7 Forwarding NODELIST.Z12 with tic ", tail = " for 2:5020/4";
    int count = 0;
    for (const std::string& line : node_.log()) {
      count += line.rfind(head, 0) == 0 && line.size() > tail.size() &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    }
    return count;
  }
  std::string base() const { return node_.path("busy/dupes.mvr"); }

  Node node_;
};

TEST_F(DupeTest, TheSecondCopyFromAnotherLinkIsADupe) {
  receive("a.tic", "2:5020/2", "pwa", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_TRUE(node_.logged("6 Dupe base " + base() + " created"));
  // A header of 32 bytes and 16 bytes for each entry: one tossed file makes 48.
  EXPECT_EQ(32u + 16, fs::file_size(base()));
  const std::string flow = flowOfC();
  // Guards the later comparison, which two empty flow files would pass as well.
  ASSERT_NE("", flow);

  // B sends the same file, named in another letter case, into the area spelled otherwise.
  receive("b.tic", "2:5020/3", "pwb", "nodelist of friday", "nodelist.z12");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_TRUE(node_.logged(
      "6 Dupe: file nodelist.z12 of filearea NODELIST from 2:5020/3 (orig 2:222/2) was tossed "
      "before"));
  EXPECT_FALSE(exists("in/b.tic"));
  EXPECT_TRUE(exists("in/b.dup"));
  // The refused copy stays in the inbound under the name it came with; only its TIC is renamed.
  EXPECT_EQ("nodelist of friday", readFile(node_.path("in/nodelist.z12")));
  EXPECT_EQ(flow, flowOfC()) << "forwarded again";
  EXPECT_EQ(32u + 16, fs::file_size(base()));
}

TEST_F(DupeTest, AChangedCrcIsANewFile) {
  receive("a.tic", "2:5020/2", "pwa", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  receive("b.tic", "2:5020/3", "pwb", "nodelist of monday");  // the same size
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_FALSE(exists("in/b.dup"));
  EXPECT_FALSE(exists("in/b.tic"));
  EXPECT_EQ("nodelist of monday", readFile(node_.path("files/nodelist/NODELIST.Z12")));
  EXPECT_EQ(2, forwardsToC());
  EXPECT_EQ(32u + 2 * 16, fs::file_size(base()));
}

TEST_F(DupeTest, AnExpiredEntryIsNoDupe) {
  receive("a.tic", "2:5020/2", "pwa", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  // The entry as eleven days old: its time field, and the record's check over key and time.
  std::string bytes = readFile(base());
  ASSERT_EQ(48u, bytes.size());
  uint32_t old = static_cast<uint32_t>(std::time(nullptr) - 11 * 86400);
  for (int i = 0; i < 4; ++i) bytes[40 + i] = static_cast<char>(old >> (8 * i));
  uint32_t check =
      static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data() + 32), 12));
  for (int i = 0; i < 4; ++i) bytes[44 + i] = static_cast<char>(check >> (8 * i));
  writeFile(base(), bytes);

  receive("b.tic", "2:5020/3", "pwb", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_TRUE(node_.logged("6 Dupe base " + base() + " compacted: 0 entries kept, 1 dropped"));
  EXPECT_FALSE(exists("in/b.dup"));
  EXPECT_FALSE(exists("in/b.tic"));
  EXPECT_EQ(2, forwardsToC());
  EXPECT_EQ(32u + 16, fs::file_size(base()));
}

// A run killed in the middle of an append leaves part of a record; the next toss cuts it off
// and still knows every whole record.
TEST_F(DupeTest, AKilledAppendIsCutBackAtTheNextToss) {
  receive("a.tic", "2:5020/2", "pwa", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  writeFile(base(), readFile(base()) + std::string("\x12\x34\x56\x78\x9a\xbc\xde", 7));

  // One known file and one new: the first shows that the whole entry survived the cut, the second
  // that appending works after it.
  receive("b.tic", "2:5020/3", "pwb", "nodelist of friday");
  receive("c.tic", "2:5020/3", "pwb", "another file", "OTHER.ZIP");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  // The torn part begins where the only whole entry ends: 32 + 16 = 48.
  EXPECT_TRUE(
      node_.logged("9 Dupe base " + base() + ": cut off 7 bytes of a torn record at offset 48"));
  EXPECT_TRUE(exists("in/b.dup"));
  EXPECT_TRUE(exists("files/nodelist/OTHER.ZIP"));
  EXPECT_EQ(32u + 2 * 16, fs::file_size(base()));
}

TEST_F(DupeTest, WithoutAHistoryEveryCopyIsTossed) {
  node_.line("dupeHistory 0");
  receive("a.tic", "2:5020/2", "pwa", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  receive("b.tic", "2:5020/3", "pwb", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_FALSE(exists("in/b.dup"));
  EXPECT_EQ(2, forwardsToC());
  EXPECT_FALSE(exists("busy/dupes.mvr"));
}

TEST_F(DupeTest, HatchDoesNotAskTheBase) {
  receive("a.tic", "2:5020/2", "pwa", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  writeFile(node_.path("local/NODELIST.Z12"), "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "hatch", node_.path("local/NODELIST.Z12"), "NODELIST"}).exitCode);
  EXPECT_EQ(2, forwardsToC());
  EXPECT_EQ(32u + 16, fs::file_size(base()));
}

TEST_F(DupeTest, AFileThatIsNoDupeBaseIsLeftAndTheTossGoesOn) {
  node_.line("dupeBase $configDir/files/nodelist/files.bbs");
  writeFile(node_.path("files/nodelist/files.bbs"), "OLD.ZIP An old file\n");
  receive("a.tic", "2:5020/2", "pwa", "nodelist of friday");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_TRUE(node_.logged("9 Cannot use the dupe base: " + node_.path("files/nodelist/files.bbs") +
                           ": not a dupe base of movra; tossing without dupe checking"));
  EXPECT_TRUE(exists("files/nodelist/NODELIST.Z12"));
  EXPECT_EQ(0u, readText(node_.path("files/nodelist/files.bbs")).find("OLD.ZIP An old file\n"));
}

}  // namespace
}  // namespace movra_test
