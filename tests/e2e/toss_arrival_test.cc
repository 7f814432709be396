// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// How received files arrive and are judged: empty and renamed files, blanks in TIC values,
// files of 4 GiB and more, and the import rights of each subscription.
#include <gtest/gtest.h>

#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

std::string ticFor(const std::string& file, const std::string& size, const std::string& crc,
                   const std::string& from = "From 2:5020/2") {
  return "File " + file + "\r\nArea FILES\r\nSize " + size + "\r\nCrc " + crc + "\r\n" + from +
         "\r\nDesc d\r\n";
}

TEST(TossArrivalTest, FilesThatWaitAndFilesThatAreTaken) {
  struct Case {
    std::string name;
    std::string placed;  // the file's content in the area afterwards; "" when nothing is placed
    bool ticStays;
    std::string logLine;
  } cases[] = {
      // A mailer that creates the file before it writes it: the TIC waits, whatever its CRC.
      {"empty file with a CRC", "", true, "6 File E.ZIP from filearea FILES has zero size"},
      // The first FILE.ZIP took the name and left; the second arrived as FILE.ZI0.
      {"renamed neighbour, named file gone", "second", false,
       "6 File R.ZIP arrived as R.ZI0, renamed"},
      {"two blanks after From", "trimmed", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    node.line("FileArea FILES $configDir/files/files 2:5020/2").line("screenLogLevels \"\"");
    std::string file;
    if (c.name == "empty file with a CRC") {
      file = "E.ZIP";
      writeFile(node.path("in/E.ZIP"), "");
      writeFile(node.path("in/e.tic"), ticFor(file, "5", "3610A686"));
    } else if (c.name == "renamed neighbour, named file gone") {
      file = "R.ZIP";
      node.receive("in", "r.tic", "R.ZIP", "second", "FILES", "From 2:5020/2\r\n");
      fs::rename(node.path("in/R.ZIP"), node.path("in/R.ZI0"));
    } else {
      file = "T.ZIP";
      node.receive("in", "t.tic", "T.ZIP", "trimmed", "FILES", "From  2:5020/2\r\n");
    }
    RunResult r = node.run({"-q", "toss"});
    ASSERT_EQ(0, r.exitCode) << r.err;
    std::string placedPath = node.path("files/files/" + file);
    if (c.placed.empty()) {
      EXPECT_FALSE(fs::exists(placedPath));
    } else {
      EXPECT_EQ(c.placed, readFile(placedPath));
    }
    bool ticLeft = false;
    for (const auto& e : fs::directory_iterator(node.path("in"))) {
      ticLeft = ticLeft || e.path().extension() == ".tic";
      EXPECT_NE(".sec", e.path().extension()) << e.path();
      EXPECT_NE(".bad", e.path().extension()) << e.path();
    }
    EXPECT_EQ(c.ticStays, ticLeft);
    if (!c.logLine.empty()) {
      EXPECT_TRUE(node.logged(c.logLine));
    }
  }
}

// Sparse files of 4 GiB and 5 GiB: their full sizes travel in the TIC files, the report and
// the file list.
TEST(TossArrivalTest, FilesOf4GiBAndMore) {
  const uint64_t kFour = uint64_t{4} << 30, kFive = uint64_t{5} << 30;
  Node node;
  node.line("Link 2:5020/3")
      .line("outbound $configDir/out")
      .line("ticOutDir $configDir/ticout")
      .line("EchoArea ANNOUNCE $configDir/msg/announce")
      .line("announceArea ANNOUNCE")
      .line("FileArea FILES $configDir/files/files -skipCrc 2:5020/2 2:5020/3");
  for (auto [name, size] : {std::pair{"FOUR.BIN", kFour}, std::pair{"FIVE.BIN", kFive}}) {
    writeFile(node.path(std::string("in/") + name), "");
    fs::resize_file(node.path(std::string("in/") + name), size);
    writeFile(node.path(std::string("in/") + name + ".tic"),
              ticFor(name, std::to_string(size), "0"));
  }
  RunResult r = node.run({"-q", "toss", "filelist", node.path("files.txt")});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(kFour, fs::file_size(node.path("files/files/FOUR.BIN")));
  EXPECT_EQ(kFive, fs::file_size(node.path("files/files/FIVE.BIN")));
  std::string sizes;
  for (const auto& e : fs::directory_iterator(node.path("ticout"))) {
    std::string text = readFile(e.path());
    size_t at = text.find("\r\nSize ");
    ASSERT_NE(std::string::npos, at) << text;
    sizes += text.substr(at + 2, text.find("\r\n", at + 2) - at - 2) + ";";
  }
  EXPECT_TRUE(sizes == "Size 4294967296;Size 5368709120;" ||
              sizes == "Size 5368709120;Size 4294967296;")
      << sizes;
  std::string report;
  for (const auto& e : fs::directory_iterator(node.path("msg/announce"))) {
    report += readFile(e.path());
  }
  EXPECT_NE(std::string::npos, report.find(" FOUR.BIN     4294967296 ")) << report;
  EXPECT_NE(std::string::npos, report.find(" FIVE.BIN     5368709120 ")) << report;
  EXPECT_NE(std::string::npos, report.find(" 9663676416 bytes in 2 file(s)\r")) << report;
  std::string list = readText(node.path("files.txt"));
  EXPECT_NE(std::string::npos, list.find("FOUR.BIN    4294967296 ")) << list;
  EXPECT_NE(std::string::npos, list.find("total size: 9663676416 bytes")) << list;
}

// Who may send files into an area: the subscription's own right, -import and -noImport on the
// area line, else the link's importDefault where its defaultRightsGroups let it apply.
TEST(TossArrivalTest, ImportRightsOfEachSubscription) {
  struct Case {
    std::string linkLines;
    std::string areaOptions;  // after "FileArea FILES dir"
    bool accepted;
  } cases[] = {
      {"", "-g A 2:5020/2", true},
      {"", "-g A 2:5020/2 -noImport", false},
      {"  importDefault no", "-g A 2:5020/2", false},
      {"  importDefault no", "-g A 2:5020/2 -import", true},
      {"  importDefault no\n  defaultRightsGroups G", "-g A 2:5020/2", true},
      {"  importDefault no\n  defaultRightsGroups G", "-g G 2:5020/2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkLines + " | " + c.areaOptions);
    Node node;
    if (!c.linkLines.empty()) node.line(c.linkLines);
    node.line("FileArea FILES $configDir/files/files " + c.areaOptions);
    node.receive("in", "i.tic", "I.ZIP", "import", "FILES", "From 2:5020/2\r\n");
    ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
    EXPECT_EQ(c.accepted, fs::exists(node.path("files/files/I.ZIP")));
    EXPECT_EQ(!c.accepted, fs::exists(node.path("in/i.bad")));
    EXPECT_EQ(!c.accepted, node.logged("9 Not import from link 2:5020/2"));
  }
}

}  // namespace
}  // namespace movra_test
