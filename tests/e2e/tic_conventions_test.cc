// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// TIC files as real systems write them beyond the letter of the format: long names, keywords of
// other tickers, passwords after the From address, "Name, address" forms. Each is tossed and the
// TIC forwarded to B read back line by line.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

std::string crcOf(const std::string& content) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX",
                crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
  return text;
}

// The lines of `text` without their CR LF ends.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string line : splitLines(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The forwarded lines that the cases decide, in their order; the rest (Created, From, To, Pw, our
// own Path line, Seenby) is the toss's own.
std::vector<std::string> decidedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : linesOf(text)) {
    bool own = false;
    for (const char* keyword : {"Created ", "Path 2:5020/1 ", "Seenby ", "From ", "To ", "Pw "}) {
      own = own || line.rfind(keyword, 0) == 0;
    }
    if (!own) lines.push_back(line);
  }
  return lines;
}

// A TIC file as a real system wrote it, kept under tests/fixtures/tics; @SIZE@ and @CRC@ (@crc@
// in lower case) stand for the delivered file's.
struct RealWorldTic {
  const char* fixture;
  const char* delivered;  // the name the mailer kept the file under
  std::vector<std::string> forwarded;
  const char* listed;  // the files.bbs entry
};

std::string ticFromFixture(const std::string& fixture, const std::string& content) {
  std::string tic = readFile(MOVRA_SOURCE_DIR "/tests/fixtures/tics/" + fixture);
  std::string crc = crcOf(content);
  std::string lower = crc;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::pair<std::string, std::string> values[] = {
      {"@SIZE@", std::to_string(content.size())}, {"@CRC@", crc}, {"@crc@", lower}};
  for (const auto& [placeholder, value] : values) {
    for (size_t at = tic.find(placeholder); at != std::string::npos; at = tic.find(placeholder)) {
      tic.replace(at, placeholder.size(), value);
    }
  }
  return tic;
}

class RealWorldTicTest : public testing::TestWithParam<RealWorldTic> {};

TEST_P(RealWorldTicTest, IsTossedAndPassedOn) {
  const RealWorldTic& c = GetParam();
  Node node;
  node.line("  ticPassword pwa")
      .line("outbound $configDir/out")
      .line("ticOutDir $configDir/ticout")
      .line("Link 2:5020/3")
      .line("  ticPassword pwb")
      .line("FileArea NODELIST $configDir/files -d \"The nodelist\" 2:5020/2 2:5020/3")
      .line("FileArea FSX_INFO $configDir/fsx -d \"fsxNet info\" 2:5020/2 2:5020/3");
  const std::string content = "contents";
  writeFile(node.path(std::string("in/") + c.delivered), content);
  writeFile(node.path("in/t.tic"), ticFromFixture(c.fixture, content));
  RunResult r = node.run({"toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  std::vector<fs::path> sent;
  for (const auto& e : fs::directory_iterator(node.path("ticout"))) sent.push_back(e.path());
  ASSERT_EQ(1u, sent.size());
  const std::string text = readFile(sent.front());
  EXPECT_EQ(c.forwarded, decidedLines(text)) << text;
  EXPECT_EQ(std::string::npos, text.find("PWA")) << text;
  EXPECT_FALSE(fs::exists(node.path("in/t.tic")));
  const std::string area =
      c.forwarded.size() > 2 && c.forwarded[2] == "Area FSX_INFO" ? "fsx" : "files";
  EXPECT_EQ(c.listed, readText(node.path(area + "/files.bbs")));
}

const std::string kCrc = crcOf("contents");

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealWorldTicTest,
    testing::Values(
        // FTS-5006: the long name is kept, the mailer delivered the file under it.
        RealWorldTic{"fts5006-lfile-delivered-long.tic",
                     "nodediff.long.z45",
                     {"File NODEDIFF.Z45", "Lfile nodediff.long.z45", "Area NODELIST",
                      "Areadesc The nodelist", "Desc Nodediff", "Origin 2:222/2", "Size 8",
                      "Crc " + kCrc, "Path 2:222/2 1700000000 Tue Nov 14 22:13:20 2023 UTC"},
                     "NODEDIFF.Z45 Nodediff\n"},
        // Fullname, the older alias, goes on as Lfile; a CRC in lower case.
        RealWorldTic{
            "fullname-lower-case-crc.tic",
            "NODEDIFF.Z46",
            {"File NODEDIFF.Z46", "Lfile nodediff.z46", "Area NODELIST", "Areadesc The nodelist",
             "Desc no desc", "Origin 2:222/2", "Size 8", "Crc " + kCrc},
            "NODEDIFF.Z46 no desc\n"},
        // An infopack that passed three systems, LF line ends: its Areadesc and every Path kept,
        // keywords of other tickers in their order after the known ones, those never passed on
        // dropped.
        RealWorldTic{
            "fsxnet-infopack-lf-only.tic",
            "FSXINFO.ZIP",
            {"File FSXINFO.ZIP", "Lfile fsxinfo.zip", "Area FSX_INFO",
             "Areadesc fsxNet Information", "Desc fsxNet Info Pack", "LDesc fsxNet Info Pack",
             "LDesc  - the nodelist and the rules", "Origin 21:1/100", "Size 8", "Crc " + kCrc,
             "Path 21:1/100 1700000000 Tue Nov 14 22:13:20 2023 UTC",
             "Path 21:1/2 1700000100 Tue Nov 14 22:15:00 2023 UTC",
             "Path 21:4/100 1700000200 Tue Nov 14 22:16:40 2023 UTC", "App Mystic 1.12 A47",
             "Release 1700000000", "Author avon", "Via 21:1/100 Mystic 1.12"},
            "FSXINFO.ZIP  fsxNet Info Pack\n  - the nodelist and the rules\n"},
        // A Windows ticker: "Name, address" forms, the password after From, a Ctrl-Z end with
        // bytes after it that are not read.
        RealWorldTic{"windows-ticker-name-address-ctrl-z.tic",
                     "WINTICK.ZIP",
                     {"File WINTICK.ZIP", "Area NODELIST", "Areadesc The nodelist",
                      "Desc Windows ticker", "Origin 2:222/2", "Size 8", "Crc " + kCrc},
                     "WINTICK.ZIP  Windows ticker\n"},
        // A 1992 hatcher: keywords in upper case, no Size, a Path without its time zone.
        RealWorldTic{"hatcher-1992-upper-case-no-size.tic",
                     "NODELIST.A92",
                     {"File NODELIST.A92", "Area NODELIST", "Areadesc The nodelist",
                      "Desc FidoNet nodelist, day 092", "Origin 2:222/2", "Size 8", "Crc " + kCrc,
                      "Path 2:222/2 702000000 Sat Mar 31 12:00:00 1992"},
                     "NODELIST.A92 FidoNet nodelist, day 092\n"},
        // Descriptions in CP437 and in UTF-8 go on byte for byte (no charset table is set).
        RealWorldTic{"cp437-description.tic",
                     "BOXES.ZIP",
                     {"File BOXES.ZIP", "Area NODELIST", "Areadesc The nodelist",
                      "Desc \xc9\xcd\xcd\xbb Boxes \xb3 \xc4\xc4 \xb0\xb1\xb2 \x9a\x81",
                      "LDesc \xda\xc4\xc4\xbf", "LDesc \xc0\xc4\xc4\xd9 CP437 art",
                      "Origin 2:222/2", "Size 8", "Crc " + kCrc},
                     "BOXES.ZIP    \xda\xc4\xc4\xbf\n"
                     " \xc0\xc4\xc4\xd9 CP437 art\n"},
        RealWorldTic{
            "utf8-description.tic",
            "UTF8.ZIP",
            {"File UTF8.ZIP", "Area NODELIST", "Areadesc The nodelist",
             "Desc Gr\xc3\xb6\xc3\x9f"
             "e \xe2\x80\x94 r\xc3\xa9sum\xc3\xa9 \xe2\x94\x80\xe2\x94\x80",
             "LDesc \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xf0\x9f\x93\xa6",
             "Origin 2:222/2", "Size 8", "Crc " + kCrc},
            "UTF8.ZIP     \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xf0\x9f\x93\xa6\n"}),
    [](const testing::TestParamInfo<RealWorldTic>& info) {
      std::string name = fs::path(info.param.fixture).stem().string();
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace movra_test

namespace movra_test {
namespace {

// The TIC files in `dir` by the link they are addressed to, and the flow file of each link.
struct Sent {
  std::string tic;      // its text
  std::string ticName;  // its name's eight digits
  std::string flow;     // the link's flow file
};

Sent sentTo(const Node& node, const std::string& address, const std::string& flowName) {
  Sent s;
  for (const auto& e : fs::directory_iterator(node.path("ticout"))) {
    if (e.path().extension() != ".tic") continue;
    std::string text = readFile(e.path());
    if (text.find("\r\nTo " + address + "\r\n") == std::string::npos) continue;
    s.tic = text;
    s.ticName = e.path().stem().string();
  }
  s.flow = readText(node.path("out/" + flowName));
  return s;
}

// A hatch and a send of a long-named file: the link taking long names gets it under its name,
// the one taking 8.3 names only under an alias named after its TIC file; both TICs carry Lfile.
TEST(TicConventionsTest, LongNamesGoUnderAnAliasToLinksTakingShortNamesOnly) {
  for (const std::string command : {"hatch", "send"}) {
    SCOPED_TRACE(command);
    Node node;
    node.line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("Link 2:5020/3")
        .line("Link 2:5020/4")
        .line("  shortNamesOnly")
        .line("FileArea TOOLS $configDir/files -d Tools 2:5020/3 2:5020/4");
    const std::string name = "My Long Archive.zip";
    std::vector<std::string> args;
    if (command == "hatch") {
      writeFile(node.path("local/" + name), "long named");
      args = {"hatch", node.path("local/" + name), "TOOLS", "A long one"};
    } else {
      writeFile(node.path("files/" + name), "long named");
      args = {"send", name, "TOOLS", "2:5020/4"};
    }
    RunResult r = node.run(args);
    ASSERT_EQ(0, r.exitCode) << r.err;
    if (command == "hatch") {
      EXPECT_NE(std::string::npos, r.err.find("Warning: hatching file with non-8.3 name!"));
      const Sent longNames = sentTo(node, "2:5020/3", "139c0003.flo");
      EXPECT_NE(std::string::npos,
                longNames.tic.find("File My Long Archive.zip\r\nLfile My Long Archive.zip\r\n"))
          << longNames.tic;
      EXPECT_EQ(0u, longNames.flow.find(fs::absolute(node.path("files/" + name)).string() + "\n"))
          << longNames.flow;
    }
    const Sent shortNames = sentTo(node, "2:5020/4", "139c0004.flo");
    ASSERT_FALSE(shortNames.ticName.empty());
    std::string alias = shortNames.ticName;
    for (char& c : alias) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    alias += ".ZIP";
    EXPECT_NE(std::string::npos,
              shortNames.tic.find("File " + alias + "\r\nLfile My Long Archive.zip\r\n"))
        << shortNames.tic;
    EXPECT_EQ("long named", readFile(node.path("ticout/" + alias)));
    EXPECT_EQ(
        0u, shortNames.flow.find("^" + fs::absolute(node.path("ticout/" + alias)).string() + "\n^"))
        << shortNames.flow;
  }
}

}  // namespace
}  // namespace movra_test
