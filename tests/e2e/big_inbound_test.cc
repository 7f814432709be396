// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A toss of an inbound longer than the batches the toss reads it in, with a new-files report
// longer than the list the toss holds in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "msgbase/api.h"
#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

constexpr int kTics = 2500;  // two and a half batches

// What the TIC of file i is made to be: 7 of 10 tossed into FILES or the passthrough area PASS,
// the others renamed by the run (.bad for a wrong CRC, .acs for an unknown area) or left to wait
// for their file.
enum class Kind { kFiles, kPass, kBad, kNoArea, kWaits };
Kind kindOf(int i) {
  switch (i % 10) {
    case 7:
      return Kind::kBad;
    case 8:
      return Kind::kNoArea;
    case 9:
      return Kind::kWaits;
    default:
      return i % 2 ? Kind::kPass : Kind::kFiles;
  }
}

std::string numbered(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

// How often each line (ended by `end`) of `text` occurs, or with `firstWord` the first word of
// each line (after leading blanks).
std::map<std::string, int> lineCounts(const std::string& text, char end = '\n',
                                      bool firstWord = false) {
  std::map<std::string, int> counts;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + 1) {
    std::string line = text.substr(start, at - start);
    if (firstWord) {
      line.erase(0, line.find_first_not_of(' '));
      line.erase(std::min(line.size(), line.find(' ')));
    }
    ++counts[line];
  }
  return counts;
}

std::map<std::string, int> entriesByExtension(const std::string& dir) {
  std::map<std::string, int> found;
  for (const auto& e : fs::directory_iterator(dir)) ++found[e.path().extension().string()];
  return found;
}

// Every TIC file is tossed once: each file placed, described, forwarded and reported once,
// each refused TIC renamed once (never taken up again under its new name), each waiting one
// looked at once.
TEST(BigInboundTest, EveryTicIsTossedOnce) {
  Node node;
  node.line("  ticPassword pwa")
      .line("outbound $configDir/out")
      .line("ticOutDir $configDir/ticout")
      .line("screenLogLevels \"\"")
      .line("Link 2:5020/3")
      .line("EchoArea ANNOUNCE $configDir/msg/announce -b msg")
      .line("announceArea ANNOUNCE")
      .line("FileArea FILES $configDir/files/files 2:5020/2 2:5020/3")
      .line("FileArea PASS passthrough 2:5020/2 2:5020/3");
  // Long descriptions: the report's records pass the bound of what the toss holds in memory
  // (256 KiB) several times.
  const std::string desc(200, 'd');
  std::vector<std::string> tossed;
  std::map<Kind, std::pair<size_t, int>> areaTotals;  // bytes and files of FILES and PASS
  for (int i = 0; i < kTics; ++i) {
    Kind kind = kindOf(i);
    std::string file = numbered("F%05d.ZIP", i);
    node.receive("in", numbered("t%05d.tic", i), file, "content " + std::to_string(i),
                 kind == Kind::kNoArea ? "NOSUCH"
                 : kind == Kind::kPass ? "PASS"
                                       : "FILES",
                 "From 2:5020/2\r\nPw pwa\r\nDesc " + desc + "\r\n");
    if (kind == Kind::kBad) writeFile(node.path("in/" + file), "other content");
    if (kind == Kind::kWaits) fs::remove(node.path("in/" + file));
    if (kind == Kind::kFiles || kind == Kind::kPass) {
      tossed.push_back(file);
      areaTotals[kind].first += ("content " + std::to_string(i)).size();
      ++areaTotals[kind].second;
    }
  }
  ASSERT_EQ(0, node.run({"toss"}).exitCode);

  const int each = kTics / 10;
  EXPECT_EQ((std::map<std::string, int>{
                {".ZIP", 2 * each}, {".acs", each}, {".bad", each}, {".tic", each}}),
            entriesByExtension(node.path("in")));
  std::map<std::string, int> logged;
  for (const std::string& line : node.log()) ++logged[line];
  for (int i = 0; i < kTics; ++i) {
    std::string tic = node.path("in/" + numbered("t%05d.tic", i));
    ASSERT_EQ(1, logged["6 Processing Tic-File " + tic]) << tic;
  }

  std::map<std::string, int> bbs =
      lineCounts(readText(node.path("files/files/files.bbs")), '\n', true);
  std::map<std::string, int> flow = lineCounts(readText(node.path("out/139c0003.flo")));
  size_t ticLines = 0;
  for (const auto& [line, times] : flow) ticLines += line[0] == '^' ? times : 0;
  EXPECT_EQ(tossed.size(), ticLines);
  EXPECT_EQ(static_cast<int>(tossed.size()), entriesByExtension(node.path("ticout"))[".tic"]);

  ASSERT_EQ(0, msgbase::MsgOpenApi({0, 2}));
  auto area = msgbase::MsgOpenArea(node.path("msg/announce"), msgbase::MSGAREA_NORMAL,
                                   msgbase::MSGTYPE_SDM | msgbase::MSGTYPE_ECHO);
  ASSERT_TRUE(area);
  std::string report;
  for (uint32_t n = 1; n <= area->numMsg(); ++n) {
    auto message = area->openMsg(msgbase::MOPEN_READ, n);
    if (!message) continue;
    msgbase::XMSG header;
    std::string body, control;
    message->read(&header, 0, message->textLength(), &body, &control);
    report += body;
  }
  std::map<std::string, int> reported = lineCounts(report, '\r', true);
  for (const std::string& file : tossed) {
    std::string dir = file[5] % 2 ? "pass/" : "files/files/";  // the last digit tells
    ASSERT_TRUE(fs::exists(node.path(dir + file))) << file;
    EXPECT_EQ(1, flow[node.path(dir + file)]) << file;
    EXPECT_EQ(dir == "pass/" ? 0 : 1, bbs[file]) << file;
    EXPECT_EQ(1, reported[file]) << file;
  }
  std::map<std::string, int> totals = lineCounts(report, '\r');
  for (const auto& [kind, sum] : areaTotals) {
    EXPECT_EQ(1, totals[" " + std::to_string(sum.first) + " bytes in " +
                        std::to_string(sum.second) + " file(s)"]);
  }
}

}  // namespace
}  // namespace movra_test
