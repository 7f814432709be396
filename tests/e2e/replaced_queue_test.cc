// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A file replaced in its area before a link fetched it: the TIC files still queued for the old
// version are withdrawn with their flow lines, so that the link gets the new bytes with one TIC
// file that matches them; a link busy with the mailer keeps its queue.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "the old version";
const std::string kNew = "the new version, longer";

std::string sizeAndCrc(const std::string& content) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08lX",
                crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
  return "Size " + std::to_string(content.size()) + " Crc " + crc;
}

// The TIC files in `dir` for the hold link 2:5020/3 by their File line, with their Size and Crc.
struct QueuedTic {
  std::string path;
  std::string sizeAndCrc;
};
std::map<std::string, std::vector<QueuedTic>> ticsIn(const std::string& dir) {
  std::map<std::string, std::vector<QueuedTic>> tics;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".tic") continue;
    std::string file, size, crc, to;
    for (const std::string& line : splitLines(readText(entry.path()))) {
      if (line.rfind("File ", 0) == 0) file = line.substr(5);
      if (line.rfind("Size ", 0) == 0) size = line;
      if (line.rfind("Crc ", 0) == 0) crc = line;
      if (line.rfind("To ", 0) == 0) to = line.substr(3);
    }
    if (to == "2:5020/3") tics[file].push_back({entry.path().string(), size + " " + crc});
  }
  return tics;
}

// The flow file's lines as (file, TIC file) pairs, in the order of their files' names: a retry
// attaches parked TIC files in no set order. A line out of a pair makes a pair of its own.
std::vector<std::pair<std::string, std::string>> pairsIn(const std::string& flowFile) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> lines = splitLines(readFile(flowFile));
  for (size_t i = 0; i < lines.size(); ++i) {
    bool paired = lines[i][0] != '^' && i + 1 < lines.size() && lines[i + 1][0] == '^';
    pairs.emplace_back(lines[i], paired ? lines[i + 1] : "");
    if (paired) ++i;
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// Where the hold link 2:5020/3 gets its files.
enum class Place { kTicOutDir, kSeparateDir, kFileBox, kParked };

// A node whose area A has the uplink 2:5020/2 and the hold link 2:5020/3 (with `linkLine`).
class HoldLinkNode {
 public:
  explicit HoldLinkNode(Place place, const std::string& linkLine = "") : place_(place) {
    node_.line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("fileBoxesDir $configDir/boxes");
    if (place == Place::kSeparateDir) node_.line("ticDirPerLink");
    node_.line("Link 2:5020/3").line("  fileFlavour hold");
    if (place == Place::kFileBox) node_.line("  useFileBox");
    if (!linkLine.empty()) node_.line(linkLine);
    node_.line("FileArea A $configDir/files/a 2:5020/2 2:5020/3");
    fs::create_directories(node_.path("out"));
    if (place == Place::kParked) writeFile(busyFile(), "1\n");
  }
  Node& node() { return node_; }
  std::string busyFile() const { return node_.path("out/139c0003.bsy"); }
  std::string flowFile() const { return node_.path("out/139c0003.hlo"); }
  std::string ticDir() const {
    switch (place_) {
      case Place::kSeparateDir:
        return node_.path("out/139c0003.sep");
      case Place::kFileBox:
        return node_.path("boxes/2.5020.3.0.h");
      default:
        return node_.path("ticout");
    }
  }
  void toss(const std::string& file, const std::string& content, const std::string& more = "") {
    node_.receive("in", "in" + std::to_string(++received_) + ".tic", file, content, "A",
                  "From 2:5020/2\r\n" + more);
    EXPECT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  }
  // The queue after a run with the link free.
  void freeTheLink() {
    if (!fs::exists(busyFile())) return;
    fs::remove(busyFile());
    EXPECT_EQ(0, node_.run({"-q"}).exitCode);
  }
  // The flow lines the link gets for the file and its TIC file.
  std::pair<std::string, std::string> pair(const std::string& file, const std::string& tic) const {
    return {node_.path("files/a/" + file), "^" + tic};
  }

  std::string parkedDir() const { return node_.path("busy/busy.mvr"); }

 private:
  Node node_;
  Place place_;
  int received_ = 0;
};

TEST(ReplacedQueueTest, TheLinkGetsOnlyTheNewVersionWithItsTic) {
  struct Replacement {
    const char* name;
    const char* file;
    const char* more;
  } replacements[] = {
      {"same name", "A.ZIP", ""},
      {"same name, Replaces", "A.ZIP", "Replaces A.*\r\n"},
      {"other name, Replaces", "A1.ZIP", "Replaces A.*\r\n"},
  };
  const Place places[] = {Place::kTicOutDir, Place::kSeparateDir, Place::kFileBox, Place::kParked};
  for (const Replacement& r : replacements) {
    for (Place place : places) {
      SCOPED_TRACE(std::string(r.name) + ", place " + std::to_string(static_cast<int>(place)));
      HoldLinkNode node(place);
      node.toss("B.ZIP", "another file");
      node.toss("A.ZIP", kOld);
      auto before = ticsIn(place == Place::kParked ? node.parkedDir() : node.ticDir());
      ASSERT_EQ(1u, before["A.ZIP"].size());
      const std::string oldTic = before["A.ZIP"][0].path;

      node.toss(r.file, kNew, r.more);
      EXPECT_TRUE(
          node.node().logged("7 Withdrew tic " + oldTic + " of replaced A.ZIP for 2:5020/3"));
      node.freeTheLink();

      auto tics = ticsIn(node.ticDir());
      ASSERT_EQ(2u, tics.size());
      ASSERT_EQ(1u, tics[r.file].size());
      EXPECT_EQ(sizeAndCrc(kNew), tics[r.file][0].sizeAndCrc);
      ASSERT_EQ(1u, tics["B.ZIP"].size());
      EXPECT_EQ(sizeAndCrc("another file"), tics["B.ZIP"][0].sizeAndCrc);
      EXPECT_FALSE(fs::exists(oldTic));
      if (place == Place::kFileBox) {
        EXPECT_EQ(kNew, readFile(node.ticDir() + "/" + r.file));
        EXPECT_EQ(std::string(r.file) == "A.ZIP", fs::exists(node.ticDir() + "/A.ZIP"));
        continue;
      }
      std::vector<std::pair<std::string, std::string>> expected = {
          node.pair("B.ZIP", tics["B.ZIP"][0].path), node.pair(r.file, tics[r.file][0].path)};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, pairsIn(node.flowFile()));
    }
  }
}

TEST(ReplacedQueueTest, ABusyLinkKeepsItsQueueAndGetsTheNewTicAfterIt) {
  HoldLinkNode node(Place::kTicOutDir);
  node.toss("A.ZIP", kOld);
  auto before = ticsIn(node.ticDir());
  ASSERT_EQ(1u, before["A.ZIP"].size());
  const std::string oldTic = before["A.ZIP"][0].path;
  const std::vector<std::string> queued = splitLines(readText(node.flowFile()));

  writeFile(node.busyFile(), "1\n");  // the mailer is in a session with the link
  node.toss("A.ZIP", kNew);
  EXPECT_TRUE(node.node().logged("7 Link 2:5020/3 is busy (" + node.busyFile() + "): tic " +
                                 oldTic + " of replaced A.ZIP stays queued"));
  EXPECT_EQ(queued, splitLines(readText(node.flowFile())));
  EXPECT_TRUE(fs::exists(oldTic));

  node.freeTheLink();
  auto tics = ticsIn(node.ticDir());
  ASSERT_EQ(2u, tics["A.ZIP"].size());
  const QueuedTic& added = tics["A.ZIP"][tics["A.ZIP"][0].path == oldTic ? 1 : 0];
  EXPECT_EQ(sizeAndCrc(kNew), added.sizeAndCrc);
  std::vector<std::string> expected = queued;
  expected.push_back(node.pair("A.ZIP", added.path).first);
  expected.push_back(node.pair("A.ZIP", added.path).second);
  EXPECT_EQ(expected, splitLines(readText(node.flowFile())));
}

// A link that takes 8.3 names only gets a long-named file under an alias beside its TIC file:
// the alias goes with the TIC file.
TEST(ReplacedQueueTest, AnAliasGoesWithItsTic) {
  HoldLinkNode node(Place::kTicOutDir, "  shortNamesOnly");
  node.toss("archive-a.zip", kOld);
  auto before = ticsIn(node.ticDir());  // by the alias each names in File
  ASSERT_EQ(1u, before.size());
  const std::string oldAlias = node.ticDir() + "/" + before.begin()->first;
  ASSERT_TRUE(fs::exists(oldAlias));

  node.toss("archive-a.zip", kNew);
  auto tics = ticsIn(node.ticDir());
  ASSERT_EQ(1u, tics.size());
  const auto& [alias, queued] = *tics.begin();
  ASSERT_EQ(1u, queued.size());
  EXPECT_EQ(sizeAndCrc(kNew), queued[0].sizeAndCrc);
  EXPECT_FALSE(fs::exists(oldAlias));
  const std::string aliasPath = nativePath(node.ticDir() + "/" + alias);
  EXPECT_EQ(kNew, readFile(aliasPath));
  EXPECT_EQ((std::vector<std::string>{"^" + aliasPath, "^" + queued[0].path}),
            splitLines(readText(node.flowFile())));
}

// In one run the toss replaces the queued version, and the hatch after it the one the toss
// forwarded.
TEST(ReplacedQueueTest, AFileReplacedTwiceInOneRun) {
  HoldLinkNode node(Place::kTicOutDir);
  node.toss("A.ZIP", kOld);
  const std::string hatched = "hatched here, the newest";
  writeFile(node.node().path("local/A.ZIP"), hatched);
  node.node().receive("in", "second.tic", "A.ZIP", kNew, "A", "From 2:5020/2\r\n");
  ASSERT_EQ(0, node.node()
                   .run({"-q", "toss", "hatch", node.node().path("local/A.ZIP"), "A", "newest"})
                   .exitCode);
  auto tics = ticsIn(node.ticDir());
  ASSERT_EQ(1u, tics.size());
  ASSERT_EQ(1u, tics["A.ZIP"].size());
  EXPECT_EQ(sizeAndCrc(hatched), tics["A.ZIP"][0].sizeAndCrc);
  EXPECT_EQ(std::vector({node.pair("A.ZIP", tics["A.ZIP"][0].path)}), pairsIn(node.flowFile()));
}

}  // namespace
}  // namespace movra_test
