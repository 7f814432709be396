// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "tic/tic.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "test_support.h"

namespace movra {
namespace {

using movra_test::readFile;
using movra_test::readText;
using movra_test::writeFile;

// Fixture that gives each test a temporary directory holding a configuration, a log and the TIC
// files. Its two links differ on purpose: 2:5020/2 is strict and 2:5020/3 has tolerantTic, and
// several tests depend on which of them a From line names.
class TicTest : public ::testing::Test {
 protected:
  // The configuration has to be read before the log is opened, because openLog takes it as an
  // argument. A failed read ends the set-up at once, since config_ is dereferenced right after it.
  void SetUp() override {
    writeFile(dir_.file("c.conf"),
              "address 2:5020/1\n"
              "Link 2:5020/2\n"
              "Link 2:5020/3\n"
              "  tolerantTic\n");
    std::string err;
    ASSERT_EQ(corvane::ConfigStatus::kOk, corvane::readConfig(dir_.file("c.conf"), &config_, &err))
        << err;
    config_->screenLogLevels = "";
    corvane::openLog(dir_.file("movra.log"), "test", *config_, &err);
  }
  void TearDown() override { corvane::closeLog(); }

  // Passes `text` through a real file, so that the opening and line splitting of readTic are
  // covered too. The configuration is used as it stands at the call, which lets a test change a
  // limit between two reads.
  TicRecord read(const std::string& text) {
    writeFile(dir_.file("in.tic"), text);
    TicRecord tic;
    // EXPECT and not ASSERT: the ASSERT macros return without a value and so do not compile in a
    // function that returns a record.
    EXPECT_EQ(1, readTic(*config_, dir_.file("in.tic"), &tic));
    return tic;
  }
  // The log's lines without their time stamps.
  std::string logged() {
    std::string text;
    // The log is still open here, so its lines must be flushed before the file is read back.
    corvane::flushLog();
    for (const std::string& line : movra_test::splitLines(readText(dir_.file("movra.log")))) {
      // Keeps the level and its blank (columns 0 and 1) and drops the 20 columns of time stamp, so
      // the text starts at column 22. Lines that begin with '-' and lines with nothing after the
      // stamp are left out.
      if (line.size() > 22 && line[0] != '-') text += line.substr(0, 2) + line.substr(22) + "\n";
    }
    return text;
  }

  // Holds the open log. TearDown closes that log before the members are destroyed.
  movra_test::ScopedTempDir dir_;
  std::unique_ptr<corvane::Config> config_;
};

// A mistyped address fails the test with its text shown, yet the function still returns, so the
// test goes on with whatever the parser left in `a`.
corvane::Addr addr(const char* text) {
  corvane::Addr a;
  EXPECT_TRUE(corvane::string2addr(text, &a)) << text;
  return a;
}

// Checks the exact bytes first and the record read back second: a writer and a reader that shared
// the same mistake would pass the second check alone.
TEST_F(TicTest, WrittenFileReadsBackTheSameRecord) {
  TicRecord t;
  t.file = "NODEDIFF.Z45";
  t.area = "NODEDIFF";
  t.areadesc = "Nodelist difference files";
  // The two leading blanks belong to the value. The file shows three blanks after Desc, one as
  // separator and two of the value, and the reader may take away only the first.
  t.desc = {"Nodediff for day 045", "  indented"};
  t.ldesc = {"Weekly difference file"};
  t.replaces = "NODEDIFF.Z*";
  t.size = 12345;
  t.crc = 0xB0A29EE6;
  t.date = 1415567298;
  t.from = addr("2:5020/1");
  t.to = addr("2:5020/2.7");
  t.origin = addr("2:2/20@fidonet");
  t.password = "SECRET";
  t.seenby = {addr("2:2/20"), addr("2:5020/1")};
  t.path = {"2:2/20 1415567298 Sun Nov 09 21:08:18 2014 UTC"};
  std::string err;
  ASSERT_TRUE(writeTic(dir_.file("out.tic"), t, &err)) << err;
  EXPECT_EQ(
      "Created by Movra, written by Vandrel\r\n"
      "File NODEDIFF.Z45\r\nArea NODEDIFF\r\nAreadesc Nodelist difference files\r\n"
      "Desc Nodediff for day 045\r\nDesc   indented\r\nLDesc Weekly difference file\r\n"
      "Replaces NODEDIFF.Z*\r\nFrom 2:5020/1\r\nTo 2:5020/2.7\r\nOrigin 2:2/20@fidonet\r\n"
      "Size 12345\r\nDate 1415567298\r\nCrc B0A29EE6\r\n"
      "Path 2:2/20 1415567298 Sun Nov 09 21:08:18 2014 UTC\r\n"
      "Seenby 2:2/20\r\nSeenby 2:5020/1\r\nPw SECRET\r\n",
      readFile(dir_.file("out.tic")));

  TicRecord r;
  ASSERT_EQ(1, readTic(*config_, dir_.file("out.tic"), &r));
  EXPECT_EQ(t.file, r.file);
  EXPECT_EQ(t.area, r.area);
  EXPECT_EQ(t.areadesc, r.areadesc);
  EXPECT_EQ(t.desc, r.desc);
  EXPECT_EQ(t.ldesc, r.ldesc);
  EXPECT_EQ(t.replaces, r.replaces);
  EXPECT_EQ(t.size, r.size);
  EXPECT_EQ(t.crc, r.crc);
  EXPECT_EQ(t.date, r.date);
  EXPECT_EQ(0, corvane::addrComp(t.from, r.from));
  EXPECT_EQ(0, corvane::addrComp(t.to, r.to));
  EXPECT_EQ("fidonet", r.origin.domain);
  EXPECT_EQ(t.password, r.password);
  EXPECT_EQ(t.path, r.path);
  ASSERT_EQ(2u, r.seenby.size());
}

// Zero numbers, absent addresses and empty strings or lists must give no line, or a receiver would
// read a value that nobody set.
TEST_F(TicTest, EmptyFieldsAreNotWritten) {
  TicRecord t;
  t.file = "A.ZIP";
  t.area = "AREA";
  std::string err;
  ASSERT_TRUE(writeTic(dir_.file("out.tic"), t, &err));
  EXPECT_EQ("Created by Movra, written by Vandrel\r\nFile A.ZIP\r\nArea AREA\r\n",
            readFile(dir_.file("out.tic")));
  TicRecord r;
  ASSERT_EQ(1, readTic(*config_, dir_.file("out.tic"), &r));
  // The placeholder comes from the reader, not from the file: no Desc line was written, and
  // readTic promises at least one `desc` entry.
  EXPECT_EQ((std::vector<std::string>{"no desc"}), r.desc);
}

// However a record came to hold a line break or a NUL, each value stays its own line.
TEST_F(TicTest, NoValueWritesALineOfItsOwn) {
  TicRecord t;
  t.file = "A.ZIP";
  t.area = "AREA";
  t.desc = {"one\rArea OTHER"};
  // The explicit length of 12 keeps the NUL inside the string; built from the bare literal it
  // would end at "three". The NUL, CR and LF together come out as two blanks in the expected text.
  t.ldesc = {"two\nReplaces *", std::string("three\0\r\nPw x", 12)};
  t.path = {"2:5020/1 1 x\rSeenby 1:1/1"};
  std::string err;
  ASSERT_TRUE(writeTic(dir_.file("out.tic"), t, &err));
  EXPECT_EQ(
      "Created by Movra, written by Vandrel\r\nFile A.ZIP\r\nArea AREA\r\n"
      "Desc one Area OTHER\r\nLDesc two Replaces *\r\nLDesc three  Pw x\r\n"
      "Path 2:5020/1 1 x Seenby 1:1/1\r\n",
      readFile(dir_.file("out.tic")));
}

// Each row is a whole TIC text with a check of the record it gives. Texts with a NUL inside need
// their length spelled out, as a plain literal would be cut there.
TEST_F(TicTest, ReaderCases) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(const TicRecord&)> check;
  } cases[] = {
      {"keywords in any case, values after one blank or tabs",
       "FILE a.zip\r\narea AREA\nDesc\nDesc   two\r\nDESC\t\tword\nCreated by whatever\n",
       [](const TicRecord& t) {
         EXPECT_EQ("a.zip", t.file);
         EXPECT_EQ("AREA", t.area);
         // The bare Desc gives no entry. "Desc   two" loses one of its three blanks and keeps the
         // other two, while both tabs before "word" are taken as separator.
         EXPECT_EQ((std::vector<std::string>{"  two", "word"}), t.desc);
       }},
      {"crc with or without 0x, any case", "Crc 0xb0a29ee6\n",
       [](const TicRecord& t) { EXPECT_EQ(0xB0A29EE6u, t.crc); }},
      {"crc lower case", "Crc b0a29EE6\n",
       [](const TicRecord& t) { EXPECT_EQ(0xB0A29EE6u, t.crc); }},
      {"numbers take leading digits, garbage reads 0", "Size 12abc\nDate -5\nCrc zz\n",
       [](const TicRecord& t) {
         // "12abc" stops at the first character that is no digit. "-5" has no leading digit at
         // all, so it reads as 0 and does not wrap round to a huge unsigned date.
         EXPECT_EQ(12u, t.size);
         EXPECT_EQ(0u, t.date);
         EXPECT_EQ(0u, t.crc);
       }},
      {"a later single value replaces an earlier one", "File a\nFile b\n",
       [](const TicRecord& t) { EXPECT_EQ("b", t.file); }},
      {"lone CR line ends", "File a\rArea B\rDesc x\r",
       [](const TicRecord& t) {
         EXPECT_EQ("a", t.file);
         EXPECT_EQ("B", t.area);
       }},
      {"destination before any From is ignored", "Destination 2:5020/9\nFrom 2:5020/2\n",
       [](const TicRecord& t) { EXPECT_EQ(0u, t.to.zone); }},
      {"destination after From of a strict link sets To", "From 2:5020/2\nDestination 2:5020/9\n",
       [](const TicRecord& t) { EXPECT_EQ(9u, t.to.node); }},
      {"destination from a tolerant link is ignored", "From 2:5020/3\nDestination 2:5020/9\n",
       [](const TicRecord& t) { EXPECT_EQ(0u, t.to.zone); }},
      {"NUL bytes in descriptions are dropped", std::string("Desc a\0b\nLDesc \0c\n", 18),
       [](const TicRecord& t) {
         EXPECT_EQ((std::vector<std::string>{"ab"}), t.desc);
         EXPECT_EQ((std::vector<std::string>{"c"}), t.ldesc);
       }},
      {"Lfile and its older alias Fullname give the long name", "File A.ZIP\nFullname My A.zip\n",
       [](const TicRecord& t) {
         EXPECT_EQ("A.ZIP", t.file);
         EXPECT_EQ("My A.zip", t.lfile);
       }},
      {"a password after the From address stands for Pw", "From 2:5020/2 SECRET\n",
       [](const TicRecord& t) {
         EXPECT_EQ(2u, t.from.node);
         EXPECT_EQ("SECRET", t.password);
       }},
      {"a Pw line wins over the password after From", "Pw NEW\nFrom 2:5020/2 OLD\n",
       [](const TicRecord& t) { EXPECT_EQ("NEW", t.password); }},
      {"name, address form of From, To and Origin",
       "From Me, 954:895/1\nTo Morgul, 954:895/5\nOrigin Hub,954:895/0\n",
       [](const TicRecord& t) {
         EXPECT_EQ("954:895/1", corvane::aka2str(t.from));
         EXPECT_EQ("954:895/5", corvane::aka2str(t.to));
         EXPECT_EQ("954:895/0", corvane::aka2str(t.origin));
         // What follows the name and comma is the address. It must not be mistaken for the
         // password that may follow a From address.
         EXPECT_EQ("", t.password);
       }},
      {"keywords not acted on are kept in order, those never passed on are not",
       "App FOO 1.2\nVia 2:5020/2 Tick 1\nReceiptRequest\nMagic NODELIST\nReturnReceipt\n"
       "Created by X\nRelease 1700000000\n",
       [](const TicRecord& t) {
         // Created, ReceiptRequest and Magic are gone, while ReturnReceipt stays: only those exact
         // keywords are held back, not ones that look similar.
         EXPECT_EQ((std::vector<std::string>{"App FOO 1.2", "Via 2:5020/2 Tick 1", "ReturnReceipt",
                                             "Release 1700000000"}),
                   t.others);
       }},
      {"a Ctrl-Z ends the file", "File a\r\nArea B\r\n\x1a\r\nDesc padding\r\n",
       [](const TicRecord& t) {
         EXPECT_EQ("B", t.area);
         // The Desc line after the Ctrl-Z was not read, hence the placeholder.
         EXPECT_EQ((std::vector<std::string>{"no desc"}), t.desc);
       }},
      {"binary garbage and NUL bytes do not stop the reader",
       std::string("File a\n\0\xff\xfe garbage\x01\nArea B\n", 27),
       [](const TicRecord& t) {
         EXPECT_EQ("B", t.area);
         EXPECT_TRUE(t.others.empty());  // a line with a NUL is passed on to nobody
       }},
  };
  for (const Case& c : cases) {
    // Names the failing row, since all rows share the same assertion lines.
    SCOPED_TRACE(c.name);
    c.check(read(c.text));
  }
}

TEST_F(TicTest, LongNameAndOtherKeywordsArePassedOnButNeverThePasswordAfterFrom) {
  TicRecord t = read(
      "File A.ZIP\r\nLfile My A.zip\r\nArea AREA\r\nFrom 2:5020/2 SECRET\r\n"
      "App FOO 1.2\r\nSeenby 2:5020/2\r\nVia 2:5020/2 Tick 1\r\n");
  // Emptying the field has to be enough to remove the password. If the raw From line were also
  // kept in `others`, SECRET would still reach the next link.
  t.password.clear();
  const std::string text = ticText(t);
  EXPECT_NE(std::string::npos, text.find("File A.ZIP\r\nLfile My A.zip\r\n")) << text;
  EXPECT_NE(std::string::npos,
            text.find("Seenby 2:5020/2\r\nApp FOO 1.2\r\nVia 2:5020/2 Tick 1\r\n"))
      << text;
  EXPECT_EQ(std::string::npos, text.find("SECRET")) << text;
}

// Four texts hold an unknown keyword but only the first is logged: 2:5020/3 is tolerant, 2:5020/77
// is not a configured link, and "Early" comes before any From. Comparing the whole log also shows
// that the other reads wrote nothing.
TEST_F(TicTest, UnknownKeywordsAreLoggedOnlyForStrictLinks) {
  read("From 2:5020/2\nFoo bar\n");
  read("From 2:5020/3\nTolerated x\n");
  read("From 2:5020/77\nStranger x\n");
  read("Early x\nFrom 2:5020/2\n");
  EXPECT_EQ("7 Unknown Keyword Foo in Tic File\n", logged());
}

TEST_F(TicTest, MaxTicLineLengthCutsLines) {
  config_->maxTicLineLength = 80;
  std::string longDesc(100, 'x');
  TicRecord t = read("Desc " + longDesc + "\n");
  // The limit covers the whole line, keyword included: 80 less the 5 characters of "Desc " leaves
  // 75.
  EXPECT_EQ(std::string(75, 'x'), t.desc.at(0));
  // A cut at a blank leaves no blank at the value's end, and a value cut away leaves no entry:
  // what is read must read back the same once written.
  std::string words;
  for (int i = 0; i < 20; ++i) words += "word ";
  t = read("Desc " + words + "\nLDesc" + std::string(79, '\t') + "gone\n");
  // The cut leaves 75 characters of the value, and the last of them (index 74) is the blank after
  // the fifteenth "word", so 74 remain. The LDesc line is cut within its tabs, before "gone".
  EXPECT_EQ(words.substr(0, 74), t.desc.at(0));
  EXPECT_TRUE(t.ldesc.empty());
  // Zero lifts the configured limit, so the line of 105 characters comes through whole.
  config_->maxTicLineLength = 0;
  EXPECT_EQ(longDesc, read("Desc " + longDesc + "\n").desc.at(0));
}

TEST_F(TicTest, HugeInputStaysBounded) {
  // A line of megabytes is cut; a file of many megabytes is read only up to the bound.
  std::string huge = "Desc " + std::string(3 << 20, 'y') + "\nArea A\n";
  TicRecord t = read(huge);
  EXPECT_EQ(64u * 1024 - 5, t.desc.at(0).size());  // the line is cut, keyword included
  // The rest of the overlong line has to be skipped up to its line end, or the Area line after it
  // would not be recognised.
  EXPECT_EQ("A", t.area);
  std::string endless;
  // 16 bytes a line make 9.6 million bytes, past the bound on the file's size. The read still
  // succeeds with the lines that fitted, and the log tells that the file was larger.
  for (int i = 0; i < 600000; ++i) endless += "Seenby 2:5020/1\n";
  t = read(endless);
  EXPECT_LT(t.seenby.size(), 600000u);
  EXPECT_NE(std::string::npos, logged().find("is larger than"));
}

// The record may be cleared only once the file is open, so a caller's old values survive a failed
// open.
TEST_F(TicTest, MissingFileIsReportedAndLeavesTheRecord) {
  TicRecord t;
  t.file = "kept";
  EXPECT_EQ(0, readTic(*config_, dir_.file("nothere.tic"), &t));
  EXPECT_EQ("kept", t.file);
  EXPECT_EQ("A Can't open '" + dir_.file("nothere.tic") + "': No such file or directory\n",
            logged());
}

TEST_F(TicTest, FreeTicClearsEverything) {
  TicRecord t = read(
      "File a\nLfile long a\nArea b\nAreadesc the area\nDesc c\nReplaces a*\nPw x\n"
      "Ldesc long c\nSeenby 2:5020/1\nPath p\nApp Foo 1\n");
  // Every string and list the record has, by name, so that a clear left out is named.
  const std::vector<std::pair<const char*, std::function<bool()>>> emptied = {
      {"file", [&] { return t.file.empty(); }},
      {"lfile", [&] { return t.lfile.empty(); }},
      {"area", [&] { return t.area.empty(); }},
      {"areadesc", [&] { return t.areadesc.empty(); }},
      {"desc", [&] { return t.desc.empty(); }},
      {"replaces", [&] { return t.replaces.empty(); }},
      {"password", [&] { return t.password.empty(); }},
      {"ldesc", [&] { return t.ldesc.empty(); }},
      {"seenby", [&] { return t.seenby.empty(); }},
      {"path", [&] { return t.path.empty(); }},
      {"others", [&] { return t.others.empty(); }},
  };
  // Without this pass, a field that the text never filled would count as cleared.
  for (const auto& [name, empty] : emptied) EXPECT_FALSE(empty()) << name << " was not read";
  freeTic(t);
  for (const auto& [name, empty] : emptied) EXPECT_TRUE(empty()) << name << " was not cleared";
}

}  // namespace
}  // namespace movra
