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

// The forwarded lines that the cases decide, in their order; the rest (Created, Path, Seenby,
// From, To, Pw) is the toss's own.
std::vector<std::string> decidedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : linesOf(text)) {
    bool own = false;
    for (const char* keyword : {"Created ", "Path ", "Seenby ", "From ", "To ", "Pw "}) {
      own = own || line.rfind(keyword, 0) == 0;
    }
    if (!own) lines.push_back(line);
  }
  return lines;
}

TEST(TicConventionsTest, RealWorldTicsAreTossedAndPassedOn) {
  struct Case {
    const char* name;
    std::string delivered;  // the name the mailer kept the file under
    std::string tic;        // the TIC file; CRC and SIZE stand for the file's
    std::vector<std::string> forwarded;
  } cases[] = {
      {"FTS-5006 long name, the file delivered under it",
       "nodediff.long.z45",
       "Area NODELIST\r\nFile NODEDIFF.Z45\r\nLfile nodediff.long.z45\r\nOrigin 2:222/2\r\n"
       "From 2:5020/2\r\nSize SIZE\r\nCrc CRC\r\nDesc Nodediff\r\nPw PWA\r\n",
       {"File NODEDIFF.Z45", "Lfile nodediff.long.z45", "Area NODELIST", "Areadesc The nodelist",
        "Desc Nodediff", "Origin 2:222/2", "Size 8", "Crc " + crcOf("contents")}},
      {"Fullname, the older alias, written as Lfile",
       "NODEDIFF.Z46",
       "Area NODELIST\r\nFile NODEDIFF.Z46\r\nFullname nodediff.z46\r\nOrigin 2:222/2\r\n"
       "From 2:5020/2\r\nSize SIZE\r\nCrc crc\r\nPw PWA\r\n",
       {"File NODEDIFF.Z46", "Lfile nodediff.z46", "Area NODELIST", "Areadesc The nodelist",
        "Desc no desc", "Origin 2:222/2", "Size 8", "Crc " + crcOf("contents")}},
      {"keywords of other tickers in their order; those never passed on dropped, LF ends",
       "INFOPACK.ZIP",
       "Area NODELIST\nFile INFOPACK.ZIP\nOrigin 21:1/100\nFrom 2:5020/2\nSize SIZE\nCrc CRC\n"
       "App Mystic 1.12\nReceiptRequest\nMagic INFO\nRelease 1700000000\nAuthor Someone\n"
       "Via 21:1/100 Mystic 1.12\nPw PWA\n",
       {"File INFOPACK.ZIP", "Area NODELIST", "Areadesc The nodelist", "Desc no desc",
        "Origin 21:1/100", "Size 8", "Crc " + crcOf("contents"), "App Mystic 1.12",
        "Release 1700000000", "Author Someone", "Via 21:1/100 Mystic 1.12"}},
      {"the password after the From address, the Name, address forms, a Ctrl-Z end",
       "WINTICK.ZIP",
       "Area NODELIST\r\nFile WINTICK.ZIP\r\nOrigin Hub, 2:222/2\r\nFrom Me, 2:5020/2 PWA\r\n"
       "To Morgul, 2:5020/1\r\nSize SIZE\r\nCrc CRC\r\nDesc Windows ticker\r\n\x1a",
       {"File WINTICK.ZIP", "Area NODELIST", "Areadesc The nodelist", "Desc Windows ticker",
        "Origin 2:222/2", "Size 8", "Crc " + crcOf("contents")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node node;
    node.line("  ticPassword pwa")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("Link 2:5020/3")
        .line("  ticPassword pwb")
        .line("FileArea NODELIST $configDir/files -d \"The nodelist\" 2:5020/2 2:5020/3");
    const std::string content = "contents";
    std::string tic = c.tic;
    tic.replace(tic.find("SIZE"), 4, std::to_string(content.size()));
    std::string crc = crcOf(content);
    size_t at = tic.find("CRC");
    if (at == std::string::npos) {  // a lower-case CRC
      at = tic.find("crc\r");
      for (char& ch : crc) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    tic.replace(at, 3, crc);
    writeFile(node.path("in/" + c.delivered), content);
    writeFile(node.path("in/t.tic"), tic);
    RunResult r = node.run({"toss"});
    ASSERT_EQ(0, r.exitCode) << r.err;
    std::vector<fs::path> sent;
    for (const auto& e : fs::directory_iterator(node.path("ticout"))) sent.push_back(e.path());
    ASSERT_EQ(1u, sent.size());
    const std::string text = readFile(sent.front());
    EXPECT_EQ(c.forwarded, decidedLines(text)) << text;
    EXPECT_EQ(std::string::npos, text.find("PWA")) << text;
    EXPECT_FALSE(fs::exists(node.path("in/t.tic")));
  }
}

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
  s.flow = readFile(node.path("out/" + flowName));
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
