// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The toss: received TIC files and their files, as links deliver them into the inbound.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "msgbase/api.h"
#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Our address 2:5020/1; links A 2:5020/2, B 2:5020/3, C 2:5020/4 with TIC passwords.
class TossTest : public ::testing::Test {
 protected:
  // The indented ticPassword belongs to a link section, here the one for 2:5020/2 that the Node's
  // own configuration already holds. It therefore has to come before the first Link line added
  // here, or pwa would become the password of another link.
  TossTest() {
    node_.line("  ticPassword pwa")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/3")
        .line("  ticPassword pwb")
        .line("Link 2:5020/4")
        .line("  ticPassword pwc")
        .line(
            "FileArea NODELIST $configDir/files/nodelist -d \"The nodelist\" 2:5020/2 2:5020/3 "
            "2:5020/4");
  }

  // A TIC file from A with its password.
  void fromA(const std::string& tic, const std::string& file, const std::string& content,
             const std::string& area = "NODELIST", const std::string& extra = "") {
    // The TIC says PWA where the configuration says pwa, so every toss that takes such a file also
    // shows that the case of a password does not matter. extra goes in after the Path line and
    // must bring its own line ends.
    node_.receive("in", tic, file, content, area,
                  "From 2:5020/2\r\nOrigin 2:222/2\r\nDesc A description\r\nPw PWA\r\n"
                  "Seenby 2:222/2\r\nPath 2:222/2 1 x\r\n" +
                      extra);
  }

  // ext includes the dot, and an empty ext takes every entry. A directory that does not exist
  // gives an empty list through ec instead of an exception. The result is sorted because
  // directory_iterator promises no order.
  std::vector<fs::path> filesIn(const std::string& dir, const std::string& ext = "") const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(node_.path(dir), ec)) {
      if (ext.empty() || e.path().extension() == ext) found.push_back(e.path());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  bool exists(const std::string& relative) const { return fs::exists(node_.path(relative)); }

  // googletest builds a new fixture for every TEST_F, so configuration lines and files from one
  // test never reach the next.
  Node node_;
};

TEST_F(TossTest, PlacedDescribedAndForwardedToTheOthers) {
  fromA("a1.tic", "NODELIST.Z12", "nodelist content");
  RunResult r = node_.run({"toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("nodelist content", readFile(node_.path("files/nodelist/NODELIST.Z12")));
  EXPECT_FALSE(exists("in/NODELIST.Z12"));
  EXPECT_FALSE(exists("in/a1.tic"));
  EXPECT_EQ("NODELIST.Z12 A description\n", readText(node_.path("files/nodelist/files.bbs")));
  EXPECT_TRUE(exists("out/139c0003.flo"));
  EXPECT_TRUE(exists("out/139c0004.flo"));
  EXPECT_FALSE(exists("out/139c0002.flo"));
  auto tics = filesIn("ticout", ".tic");
  ASSERT_EQ(2u, tics.size());
  for (const auto& t : tics) {
    std::string text = readFile(t);
    EXPECT_NE(std::string::npos, text.find("Path 2:222/2 1 x\r\nPath 2:5020/1 ")) << text;
    EXPECT_NE(std::string::npos,
              text.find("Seenby 2:222/2\r\nSeenby 2:5020/3\r\nSeenby 2:5020/4\r\nPw "))
        << text;
    EXPECT_NE(std::string::npos, text.find("Areadesc The nodelist\r\n"));
    EXPECT_EQ(std::string::npos, text.find("Pw PWA"));
  }
  std::string flowB = readText(node_.path("out/139c0003.flo"));
  EXPECT_EQ(0u, flowB.find(node_.path("files/nodelist/NODELIST.Z12") + "\n^"));
  EXPECT_TRUE(node_.logged("6 Processing Tic-File " + node_.path("in/a1.tic")));
  EXPECT_TRUE(node_.logged("6 Moved " + node_.path("in/NODELIST.Z12") + " to " +
                           node_.path("files/nodelist/NODELIST.Z12")));
}

TEST_F(TossTest, RejectsAndWaits) {
  node_.line("FileArea CLOSED $configDir/files/closed 2:5020/3");
  // The position in the table gives the names: the fifth case uses t5.tic and f5.zip. The expected
  // names and log lines contain these numbers, so add new cases at the end. The content is
  // "content " plus the case name, so renaming the "wrong crc" case changes the CRC its log line
  // expects.
  struct Case {
    std::string name;
    std::string ticLines;  // after File/Area/Size/Crc
    std::string area;
    bool wrongCrc;
    bool sendFile;
    std::string renamed;  // the TIC's name afterwards; "" when it stays
    std::string logLine;
  } cases[] = {
      {"unknown link", "From 2:5020/99\r\n", "NODELIST", false, true, "t1.sec",
       "9 Link for Tic From Adress '2:5020/99' not found"},
      {"wrong password", "From 2:5020/2\r\nPw secret\r\n", "NODELIST", false, true, "t2.sec",
       "9 Wrong Password from 2:5020/2"},
      {"no password", "From 2:5020/2\r\n", "NODELIST", false, true, "t3.sec",
       "9 Wrong Password from 2:5020/2"},
      {"unknown area", "From 2:5020/2\r\nPw pwa\r\n", "NOWHERE", false, true, "t4.acs",
       "9 Cannot open or create File Area NOWHERE"},
      {"wrong crc", "From 2:5020/2\r\nPw pwa\r\n", "NODELIST", true, true, "t5.bad",
       "9 Wrong CRC for file f5.zip - in tic:ec18b2e3, need:4460354c"},
      {"not subscribed", "From 2:5020/2\r\nPw pwa\r\n", "CLOSED", false, true, "t6.bad",
       "9 Link 2:5020/2 not subscribed to File Area CLOSED"},
      {"foreign", "From 2:5020/2\r\nPw pwa\r\nTo 2:5020/3\r\n", "NODELIST", false, true, "t7.ntu",
       "9 Tic File adressed to 2:5020/3, not to us"},
      {"file not there", "From 2:5020/2\r\nPw pwa\r\n", "NODELIST", false, false, "",
       "6 File f8.zip from filearea NODELIST not received, wait"},
      {"path in file name", "From 2:5020/2\r\nPw pwa\r\n", "NODELIST", false, false, "t9.bad", ""},
      // 65538 must not wrap round to the link 2:5020/2.
      {"address part above 65535", "From 2:5020/65538\r\nPw pwa\r\n", "NODELIST", false, true,
       "t10.sec", "9 Link for Tic From Adress '0:0/0' not found"},
  };
  int i = 0;
  for (const Case& c : cases) {
    ++i;
    std::string tic = "t" + std::to_string(i) + ".tic";
    std::string file = "f" + std::to_string(i) + ".zip";
    node_.receive("in", tic, file, "content " + c.name, c.area, c.ticLines);
    // Overwritten after receive() has written the TIC, which still describes the earlier content.
    if (c.wrongCrc) writeFile(node_.path("in/" + file), "changed in transit");
    if (!c.sendFile) fs::remove(node_.path("in/" + file));
    if (c.name == "path in file name") {
      // This replaces the whole TIC, so it has no Size or Crc line. Seen from the inbound,
      // ../movra.conf is the node's own configuration, which must still be there at the end.
      writeFile(node_.path("in/" + tic), "File ../movra.conf\r\nArea NODELIST\r\n" + c.ticLines);
    }
  }
  RunResult r = node_.run({"-q", "toss"});
  // Nine of the ten TIC files are refused and one waits, yet the run ends with 0: a refused TIC is
  // a normal result, not a failure of the toss.
  ASSERT_EQ(0, r.exitCode) << r.err;
  i = 0;
  for (const Case& c : cases) {
    ++i;
    SCOPED_TRACE(c.name);
    std::string tic = "t" + std::to_string(i) + ".tic";
    if (c.renamed.empty()) {
      EXPECT_TRUE(exists("in/" + tic));
    } else {
      EXPECT_FALSE(exists("in/" + tic));
      EXPECT_TRUE(exists("in/" + c.renamed));
    }
    if (c.sendFile) {
      EXPECT_TRUE(exists("in/f" + std::to_string(i) + ".zip"));  // never lost
    }
    if (!c.logLine.empty()) {
      EXPECT_TRUE(node_.logged(c.logLine));
    }
  }
  // The bad address gets a line of its own besides the "not found" line, which can show only
  // 0:0/0.
  EXPECT_TRUE(node_.logged("9 Bad address '2:5020/65538' in From line of Tic File " +
                           node_.path("in/t10.tic")));
  EXPECT_TRUE(node_.logged("9 TIC file " + node_.path("in/t9.tic") +
                           " refused: File \"../movra.conf\" is not a plain file name: holds a "
                           "path separator or a drive"));
  EXPECT_TRUE(exists("movra.conf"));
  // "secret" is the password sent in the second case. A wrong password is reported without quoting
  // it, so no other case may put this word into a logged text.
  for (const auto& line : node_.log()) EXPECT_EQ(std::string::npos, line.find("secret"));
  // Rejected TIC files are not picked up again.
  node_.run({"-q", "toss"});
  EXPECT_TRUE(exists("in/t1.sec"));
  // t1.se0 would show that t1.sec had been taken up and renamed a second time.
  EXPECT_FALSE(exists("in/t1.se0"));
}

// The TIC names FILE.ZIP, but its content now lies in FILE.ZI0 and FILE.ZIP holds something else.
// The toss has to find the neighbour that fits the TIC, place it under the name in the TIC and
// keep the other file as FILE.ZI0.
TEST_F(TossTest, NeighbourNameExchange) {
  fromA("a1.tic", "FILE.ZIP", "the right content");
  fs::rename(node_.path("in/FILE.ZIP"), node_.path("in/FILE.ZI0"));
  writeFile(node_.path("in/FILE.ZIP"), "an older file of the same name");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_EQ("the right content", readFile(node_.path("files/nodelist/FILE.ZIP")));
  EXPECT_EQ("an older file of the same name", readFile(node_.path("in/FILE.ZI0")));
}

// One run finds the neighbours of many files: whatever order the TIC files come in and
// whichever of them first needs the inbound's names, each file is found under its own
// neighbour, in any letter case and with more dots in it, and only a neighbour of the right
// CRC is taken.
TEST_F(TossTest, NeighboursOfManyFilesInOneRun) {
  struct Case {
    std::string file, keptAs;
    bool namedFileThere;  // an older file of the same name waits under the name
  } cases[] = {
      {"ONE.ZIP", "one.zi0", false},
      {"TWO.ZIP", "TWO.ZIP.1", true},
      {"THREE.ZIP", "THREE.ZI1", true},
  };
  for (const Case& c : cases) {
    fromA(c.file + ".tic", c.file, "the right " + c.file);
    fs::rename(node_.path("in/" + c.file), node_.path("in/" + c.keptAs));
    if (c.namedFileThere) writeFile(node_.path("in/" + c.file), "older " + c.file);
  }
  // Of the declared size, but another content.
  writeFile(node_.path("in/THREE.ZI0"), "the wrong THREE.ZIP");
  fromA("lone.tic", "LONE.ZIP", "the right LONE.ZIP");
  writeFile(node_.path("in/LONE.ZIP"), "changed on the way");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ("the right " + c.file, readFile(node_.path("files/nodelist/" + c.file)));
    EXPECT_FALSE(exists("in/" + c.file + ".tic"));
    if (c.namedFileThere) {
      EXPECT_EQ("older " + c.file, readFile(node_.path("in/" + c.keptAs)));
    } else {
      EXPECT_FALSE(exists("in/" + c.keptAs));
    }
  }
  EXPECT_TRUE(node_.logged("6 File ONE.ZIP arrived as one.zi0, renamed"));
  EXPECT_EQ("the wrong THREE.ZIP", readFile(node_.path("in/THREE.ZI0")));
  EXPECT_TRUE(exists("in/lone.bad"));
  EXPECT_EQ("changed on the way", readFile(node_.path("in/LONE.ZIP")));
}

TEST_F(TossTest, ReplacesNoReplaceForwardCopyAndPassthrough) {
  node_.line("FileArea KEEP $configDir/files/keep -noReplace 2:5020/2")
      .line("FileArea COPY $configDir/files/copy -forwardCopy 2:5020/2 2:5020/3")
      .line("FileArea PASS passthrough 2:5020/2 2:5020/3");
  writeFile(node_.path("files/nodelist/OLD1.ZIP"), "1");
  writeFile(node_.path("files/nodelist/OLD2.ZIP"), "2");
  writeFile(node_.path("files/nodelist/files.bbs"), "OLD1.ZIP one\nOLD2.ZIP two\nOTHER.ZIP x\n");
  writeFile(node_.path("files/keep/SAME.ZIP"), "kept");
  fromA("r.tic", "NEW.ZIP", "new", "NODELIST", "Replaces C:\\FILES\\OLD*.ZIP\r\n");
  fromA("k.tic", "SAME.ZIP", "would replace", "KEEP");
  fromA("c.tic", "COPIED.ZIP", "copied", "COPY");
  fromA("p.tic", "PASSED.ZIP", "passed", "PASS");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);

  EXPECT_FALSE(exists("files/nodelist/OLD1.ZIP"));
  EXPECT_FALSE(exists("files/nodelist/OLD2.ZIP"));
  EXPECT_EQ("OTHER.ZIP x\nNEW.ZIP      A description\n",
            readText(node_.path("files/nodelist/files.bbs")));
  EXPECT_TRUE(node_.logged("6 Removed 2 file[s]. Filemask: OLD*.ZIP"));

  EXPECT_EQ("kept", readFile(node_.path("files/keep/SAME.ZIP")));
  EXPECT_TRUE(exists("in/k.bad"));

  EXPECT_EQ("copied", readFile(node_.path("files/copy/COPIED.ZIP")));
  EXPECT_EQ("copied", readFile(node_.path("pass/COPIED.ZIP")));
  EXPECT_NE(std::string::npos,
            readText(node_.path("out/139c0003.flo")).find(node_.path("pass/COPIED.ZIP")));

  EXPECT_EQ("passed", readFile(node_.path("pass/PASSED.ZIP")));
  EXPECT_FALSE(exists("files/pass"));
}

TEST_F(TossTest, ForeignTicPassedOn) {
  node_.line("Link 2:5020/5").line("  forwardForeignTics 1");
  node_.receive("in", "f.tic", "FOR.ZIP", "for five", "NODELIST",
                "From 2:5020/2\r\nTo 2:5020/5\r\n");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_FALSE(exists("in/f.tic"));
  std::string flow = readText(node_.path("out/139c0005.flo"));
  std::regex expected("\\^" + regexEscape(node_.path("in/FOR.ZIP")) + "\n\\^" +
                      regexEscape(node_.path("out/")) + "[0-9a-f]{8}\\.tic\n");
  EXPECT_TRUE(std::regex_match(flow, expected)) << flow;
}

TEST_F(TossTest, AutocreatedAreaIsWrittenAndAnnounced) {
  node_.line("Link 2:5020/9")
      .line("  ticPassword pw9")
      .line("  autoCreate")
      .line("  linkGroup NEW")
      .line("EchoArea ANNOUNCE $configDir/msg/announce")
      .line("announceArea ANNOUNCE");
  node_.receive("in", "n.tic", "NEW.ZIP", "new area file", "Brand.New",
                "From 2:5020/9\r\nPw pw9\r\nAreadesc A \"quoted\" area\r\nDesc d\r\n");
  RunResult r = node_.run({"-q", "toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  std::string config = readFile(node_.path("movra.conf"));
  EXPECT_NE(std::string::npos,
            config.find("\nFileArea brand.new " + node_.path("files/brand.new") +
                        " -a 2:5020/1 -g NEW -d \"A \"\"quoted\"\" area\" 2:5020/9\n"))
      << config;
  EXPECT_EQ("new area file", readFile(node_.path("files/brand.new/NEW.ZIP")));
  EXPECT_TRUE(node_.logged("8 FileArea 'brand.new' autocreated by 2:5020/9"));
  // The next run reads the line back.
  EXPECT_EQ(0, node_.runAsIs({"-q"}).exitCode);
  std::error_code ec;
  EXPECT_TRUE(fs::is_directory(node_.path("msg/announce"), ec));
  EXPECT_GE(filesIn("msg/announce", ".msg").size(), 2u);  // the new area and the new file
}

// A description received in CP866 stays so in files.bbs, and reaches a UTF-8 report area as
// UTF-8, named by the report's CHRS kludge.
TEST_F(TossTest, ACp866DescriptionIsReportedInTheReportAreasCharset) {
  node_.line("FileArea RU $configDir/files/ru -charset CP866 2:5020/2")
      .line("EchoArea ANNOUNCE $configDir/msg/ann -b jam -charset UTF-8")
      .line("announceArea ANNOUNCE");
  const std::string hello = "\x8F\xE0\xA8\xA2\xA5\xE2 \xC9\xCD\xBB";  // in CP866
  fromA("r.tic", "R.ZIP", "seven b", "RU", "Ldesc " + hello + "\r\n");
  RunResult r = node_.run({"-q", "toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("R.ZIP        " + hello + "\n", readText(node_.path("files/ru/files.bbs")));
  ASSERT_EQ(0, msgbase::MsgOpenApi({0, 2}));
  auto area = msgbase::MsgOpenArea(node_.path("msg/ann"), msgbase::MSGAREA_NORMAL,
                                   msgbase::MSGTYPE_JAM | msgbase::MSGTYPE_ECHO);
  ASSERT_TRUE(area);
  ASSERT_EQ(1u, area->numMsg());
  auto message = area->openMsg(msgbase::MOPEN_READ, 1);
  ASSERT_TRUE(message);
  std::string body, control;
  message->read(nullptr, 0, message->textLength(), &body, &control);
  EXPECT_NE(std::string::npos, body.find("\r R.ZIP                7 Привет ╔═╗\r")) << body;
  EXPECT_NE(std::string::npos, control.find("\001CHRS: UTF-8 4")) << control;
}

// A link's autoCreateFile that does not exist yet is made, with the main file's permission bits,
// holding the area line; one that cannot be made leaves the TIC waiting for a later run.
TEST_F(TossTest, AnAutoCreateFileIsMadeWhenMissing) {
  // The new file takes the main file's mode, where files have modes (not on Windows).
  const bool modes = !onWindows();
  node_.line("Link 2:5020/9")
      .line("  ticPassword pw9")
      .line("  autoCreate")
      .line("  autoCreateFile $configDir/areas/new.conf");
  node_.receive("in", "n.tic", "NEW.ZIP", "new area file", "BRAND",
                "From 2:5020/9\r\nPw pw9\r\nDesc d\r\n");
  writeFile(node_.path("movra.conf"), node_.config());
  if (modes) fs::permissions(node_.path("movra.conf"), fs::perms(0640));
  EXPECT_EQ(71, node_.runAsIs({"-q", "toss"}).exitCode);
  const std::string areaFile = node_.path("areas/new.conf");
  EXPECT_TRUE(node_.logged("9 FileArea brand not autocreated: " + areaFile +
                           ": No such file or directory"));
  EXPECT_TRUE(exists("in/n.tic"));
  EXPECT_EQ(std::string::npos, readFile(node_.path("movra.conf")).find("FileArea brand"));

  fs::create_directory(node_.path("areas"));
  EXPECT_EQ(0, node_.runAsIs({"-q", "toss"}).exitCode);
  EXPECT_EQ("FileArea brand " + node_.path("files/brand") + " -a 2:5020/1 2:5020/9\n",
            readText(areaFile));
  if (modes) {
    EXPECT_EQ(fs::perms(0640), fs::status(areaFile).permissions());
  }
  EXPECT_EQ("new area file", readFile(node_.path("files/brand/NEW.ZIP")));
  EXPECT_FALSE(exists("in/n.tic"));
}

// A directory level that is a file can be made by no later run: the TIC file is put aside (a
// failure) rather than left to fail every toss.
TEST_F(TossTest, AnAutocreatedAreaWhoseDirectoryCannotBeIsRefused) {
  node_.line("Link 2:5020/9")
      .line("  ticPassword pw9")
      .line("  autoCreate")
      .line("  autoCreateNestedDirs");
  // With autoCreateNestedDirs the area OLD.SUB needs the directory files/old/sub, and this plain
  // file takes the place of its upper level.
  writeFile(node_.path("files/old"), "a file where a directory would be");
  node_.receive("in", "n.tic", "NEW.ZIP", "new area file", "OLD.SUB",
                "From 2:5020/9\r\nPw pw9\r\nDesc d\r\n");
  EXPECT_EQ(71, node_.run({"-q", "toss"}).exitCode);
  EXPECT_TRUE(exists("in/n.acs"));
  EXPECT_FALSE(exists("in/n.tic"));
  // No area line may stay behind for a directory that could not be made.
  EXPECT_EQ(std::string::npos, readFile(node_.path("movra.conf")).find("FileArea old.sub"));
  // With the TIC put aside as n.acs, the next toss finds nothing that fails and ends with 0.
  EXPECT_EQ(0, node_.runAsIs({"-q", "toss"}).exitCode);
}

TEST_F(TossTest, DescriptionFromTheArchive) {
  if (system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0) {
    GTEST_SKIP() << "zip and unzip are needed";
  }
  writeFile(node_.path("src/FILE_ID.DIZ"), "From the archive\nSecond line\n");
  ASSERT_EQ(0, system(("cd " + node_.path("src") + " && zip -q a.zip FILE_ID.DIZ").c_str()));
  std::string zip = readFile(node_.path("src/a.zip"));
  struct Case {
    const char* unpacker;
  } cases[] = {{"Unpacker zipInternal 0 504b0304"},
               {"Unpacker \"unzip -o -j -qq -C %a %f -d %p\" 0 504b0304"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unpacker);
    Node node;
    node.line("outbound $configDir/out").line("  ticPassword pwa").line(c.unpacker);
    node.line("descFileName FILE_ID.DIZ").line("extractDir $configDir/extract");
    node.line("FileArea A $configDir/files/a 2:5020/2");
    fs::create_directories(node.path("extract"));
    node.receive("in", "z.tic", "WITH DIZ.ZIP", zip, "A", "From 2:5020/2\r\nPw pwa\r\n");
    ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
    EXPECT_EQ("\"WITH DIZ.ZIP\" From the archive\n" + std::string(1, ' ') + "Second line\n",
              readText(node.path("files/a/files.bbs")));
    EXPECT_FALSE(fs::exists(node.path("extract/FILE_ID.DIZ")));
  }
}

TEST_F(TossTest, TicSavingRules) {
  node_.line("FileArea PASS passthrough 2:5020/2")
      .line("TicCopy NODE* $configDir/save/first 1")
      .line("TicCopy NODELIST $configDir/save/second 2")
      .line("TicCopy PASS $configDir/save/pass 1");
  fromA("s1.tic", "SAVED.ZIP", "saved");
  fromA("s2.tic", "PSAVED.ZIP", "passthrough", "PASS");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_TRUE(exists("save/first/s1.tic"));
  EXPECT_EQ("saved", readFile(node_.path("save/first/SAVED.ZIP")));
  // s1.tic fits both NODE* and NODELIST; the first rule that fits is used, and the directory of
  // the second is not even created.
  EXPECT_FALSE(exists("save/second"));
  EXPECT_TRUE(exists("save/pass/s2.tic"));
  // For the passthrough area the TIC is saved without its file.
  EXPECT_FALSE(exists("save/pass/PSAVED.ZIP"));
}

// Mode 2 links the saved file where it can and copies it where it cannot (across volumes, or in
// the backup-stream build under wine, whose BackupWrite does nothing); a file that cannot be
// saved either way is logged.
TEST_F(TossTest, TicSavingLinksOrCopiesTheFile) {
  node_.line("TicCopy NODELIST $configDir/save 2");
  fs::create_directories(node_.path("save/BLOCKED.ZIP/inside"));
  fromA("s1.tic", "LINKED.ZIP", "linked");
  fromA("s2.tic", "BLOCKED.ZIP", "blocked");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  EXPECT_EQ("linked", readFile(node_.path("save/LINKED.ZIP")));
  EXPECT_EQ("linked", readFile(node_.path("files/nodelist/LINKED.ZIP")));
  const std::string source = node_.path("files/nodelist/BLOCKED.ZIP");
  const std::string target = node_.path("save/BLOCKED.ZIP");
  const std::string prefix = "9 File " + source + " not saved to " + target + ": ";
  std::vector<std::string> refusals;
  for (const std::string& line : node_.log()) {
    if (line.compare(0, prefix.size(), prefix) == 0) refusals.push_back(line);
  }
  EXPECT_EQ(1u, refusals.size()) << prefix;
  EXPECT_TRUE(fs::is_directory(node_.path("save/BLOCKED.ZIP/inside")));
}

TEST_F(TossTest, CommandsGetTheFileAsOneQuotedArgument) {
  if (onWindows()) GTEST_SKIP() << "the command is a POSIX shell script";
  node_.line("FileCommand NODELIST * \"printf '%s|\\n' >> $configDir/args.txt\"")
      .line("FileCommand NODELIST *.ZIP \"printf 'zip:%s\\n' >> $configDir/args.txt\"");
  fromA("c.tic", "A&B;C.ZIP", "shell characters");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  std::string file = node_.path("files/nodelist/A&B;C.ZIP");
  EXPECT_EQ(file + "|\nzip:" + file + "\n", readFile(node_.path("args.txt")));
}

// A failure that leaves work undone ends the run with its own exit code; a link whose busy file
// cannot be made stops the toss with the fatal exit.
TEST_F(TossTest, FailuresReachTheLogAndTheExitCode) {
  node_.line("ticDirPerLink");
  fromA("a1.tic", "ONE.ZIP", "one");
  writeFile(node_.path("out/139c0004.sep"), "a file where a directory belongs");
  RunResult r = node_.run({"-q", "toss"});
  EXPECT_EQ(71, r.exitCode) << r.err;
  EXPECT_TRUE(node_.logged("7 Forwarding ONE.ZIP with tic " +
                           fs::path(filesIn("out/139c0003.sep").at(0)).filename().string() +
                           " for 2:5020/3"));
  EXPECT_FALSE(exists("out/139c0004.flo"));
  EXPECT_TRUE(node_.logged("9 Work left undone after 1 failure(s); a later run takes it up again"));
  EXPECT_EQ("1 End", node_.log().back());

  fs::remove(node_.path("out/139c0004.sep"));
  node_.line("Link 2:5020/3.1").line("FileArea POINTS $configDir/files/points 2:5020/2 2:5020/3.1");
  writeFile(node_.path("out/139c0003.pnt"), "a file where the point's directory belongs");
  fromA("a2.tic", "TWO.ZIP", "two", "POINTS");
  r = node_.run({"-q", "toss"});
  EXPECT_EQ(70, r.exitCode) << r.err;
  EXPECT_TRUE(node_.logged("9 cannot create *.bsy file!"));
  EXPECT_EQ("1 Exit", node_.log().back());
}

// A file that cannot be placed is logged with the system's cause: "not found or not moveable"
// alone would send the sysop looking for a file that is there.
TEST_F(TossTest, AFileThatCannotBePlacedIsLoggedWithTheCause) {
  if (onWindows()) GTEST_SKIP() << "Windows reports no ENOTDIR where a path goes through a file";
  writeFile(node_.path("files/nodelist"), "a file where the area's directory belongs");
  fromA("a.tic", "ONE.ZIP", "one");
  EXPECT_EQ(71, node_.run({"-q", "toss"}).exitCode);
  const std::string file = node_.path("in/ONE.ZIP");
  EXPECT_TRUE(
      node_.logged("9 File " + file + " not found or not moveable: " + file + ": Not a directory"));
  EXPECT_TRUE(exists("in/a.tic"));
}

// Killed at any moment, a toss leaves each received file in the inbound with its TIC or in its
// area; the next run finishes the work.
TEST_F(TossTest, KilledMidTossLosesNothing) {
  constexpr int kFiles = 200;
  for (int i = 0; i < kFiles; ++i) {
    fromA("k" + std::to_string(i) + ".tic", "F" + std::to_string(i) + ".ZIP",
          "file " + std::to_string(i));
  }
  // The inbound is not refilled between rounds, so each run starts from what the killed one left.
  // The delays of 2 to 60 ms make the kill fall at different stages of the work.
  for (int delayUs : {2000, 10000, 30000, 60000}) {
    int pid = node_.start({"-q", "toss"});
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    node_.kill(pid);
    // Wait until the process is gone, so that the checks see files that no longer change.
    node_.wait(pid);
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "F" + std::to_string(i) + ".ZIP";
      bool inbound = exists("in/" + name);
      bool placed = exists("files/nodelist/" + name);
      // Both places at once are allowed, since a kill may fall between placing a file and clearing
      // it from the inbound.
      EXPECT_TRUE(inbound || placed) << name << " lost after " << delayUs << " us";
      if (inbound) {
        // A file left in the inbound without its TIC would never be tossed, so the TIC has to
        // outlast it.
        EXPECT_TRUE(exists("in/k" + std::to_string(i) + ".tic")) << name;
      }
    }
  }
  // As after any crash, the sysop removes the busy files the killed run held.
  for (const auto& f : filesIn("out", ".bsy")) fs::remove(f);
  ASSERT_EQ(0, node_.runAsIs({"-q", "toss"}).exitCode);
  for (int i = 0; i < kFiles; ++i) {
    EXPECT_TRUE(exists("files/nodelist/F" + std::to_string(i) + ".ZIP"));
    // A kill can leave a TIC whose file is already in the area. The last run must finish such a
    // TIC too, not wait for a file that will not come again.
    EXPECT_FALSE(exists("in/k" + std::to_string(i) + ".tic"));
  }
  // Interrupted forwardings left busy files at worst; none of ours stays after a whole run.
  for (const auto& f : filesIn("out", ".bsy")) ADD_FAILURE() << "left behind: " << f;
}

}  // namespace
}  // namespace movra_test

namespace movra_test {
namespace {

// A file of a batch that a later TIC of the same batch replaces is forwarded before it goes, as
// it would be had they come one by one: no link is sent a path that is gone.
TEST_F(TossTest, AFileReplacedWithinOneBatchIsNeverListedWithoutItsFile) {
  fromA("a1.tic", "ARC1.ZIP", "first");
  fromA("a2.tic", "ARC2.ZIP", "second", "NODELIST", "Replaces ARC*.ZIP\r\n");
  RunResult r = node_.run({"toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("second", readFile(node_.path("files/nodelist/ARC2.ZIP")));
  for (const char* flow : {"out/139c0003.flo", "out/139c0004.flo"}) {
    for (std::string line : splitLines(readFile(node_.path(flow)))) {
      if (!line.empty() && line[0] == '^') line.erase(0, 1);
      EXPECT_TRUE(fs::exists(line)) << flow << " lists " << line;
    }
  }
}

}  // namespace
}  // namespace movra_test
