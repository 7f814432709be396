// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/newfiles.h"

#include <gtest/gtest.h>

#include "corvane/config_lookup.h"
#include "message_node.h"

namespace movra {
namespace {

const std::string k24(24, ' ');
// The reports of these tests list files without work records.
const MarkReported kNoWorkRecords = [](const std::vector<std::string>&) { return true; };
const std::string kRule = " " + std::string(77, '-') + "\r";

// Each report is made once from records held in memory and once from records that all went
// through the temporary file: the texts are the same.
class ReportTest : public movra_test::MessageNodeTest,
                   public ::testing::WithParamInterface<size_t> {
 protected:
  void loadWith(const std::string& lines) {
    load(lines);
    context_->newFiles = NewFileList(config_->addresses, GetParam());
  }
  void add(const char* area, const char* file, uint64_t size, std::vector<std::string> desc,
           const char* origin = "2:222/2") {
    TicRecord tic;
    tic.file = file;
    tic.size = size;
    tic.desc = std::move(desc);
    corvane::string2addr(origin, &tic.origin);
    std::string err;
    ASSERT_TRUE(context_->newFiles.add(
        makeNewFile(*config_, *corvane::getFileArea(*config_, area), tic), &err))
        << err;
  }
};

TEST_P(ReportTest, OneMessagePerAddressAreaByArea) {
  loadWith(
      "EchoArea ANNOUNCE $configDir/ann -b msg\nannounceArea ANNOUNCE\n"
      "postedAreasLog $configDir/posted.log\n"
      "FileArea BAREA $configDir/b -d \"Area B\"\nFileArea AAREA $configDir/a\n"
      "FileArea POINT $configDir/p -a 2:5020/1.5\n");
  add("BAREA", "ZZZ.ZIP", 100, {"last"});
  add("BAREA", "B.ZIP", 23, {"first in B", "second line"});
  add("AAREA", "VERYLONGFILENAME.ZIP", 5, {});
  add("POINT", "P.ZIP", 1, {"at the point"});
  reportNewFiles(*context_, kNoWorkRecords);
  EXPECT_TRUE(context_->newFiles.empty());
  auto stored = messages("ann", msgbase::MSGTYPE_SDM | msgbase::MSGTYPE_ECHO);
  ASSERT_EQ(2u, stored.size());
  const auto& first = stored[0];
  EXPECT_EQ("Movra 1.0.0-stable/lnx", first.header.from);
  EXPECT_EQ("All", first.header.to);
  EXPECT_EQ("New Files", first.header.subj);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 1, 0}), first.header.orig);
  EXPECT_NE(std::string::npos, first.control.find("\x01"
                                                  "FLAGS NPD"));
  EXPECT_EQ(std::string::npos, first.control.find("AREA:"));
  // No charset was given: none is claimed.
  EXPECT_EQ(std::string::npos, first.control.find("CHRS"));
  EXPECT_EQ("\r>Area : AAREA\r" + kRule + " VERYLONGFILENAME.ZIP\r" + std::string(22, ' ') +
                "5 \r" + kRule + " 5 bytes in 1 file(s)\r" + "\r>Area : BAREA : Area B\r" + kRule +
                " B.ZIP               23 first in B\r" + k24 + "second line\r" +
                " ZZZ.ZIP            100 last\r" + kRule + " 123 bytes in 2 file(s)\r" +
                " \r--- Movra 1.0.0-stable/lnx\r * Origin: Test Node (2:5020/1)\r",
            first.body);
  EXPECT_EQ((msgbase::NetAddr{2, 5020, 1, 5}), stored[1].header.orig);
  EXPECT_NE(std::string::npos, stored[1].body.find(" P.ZIP"));
  EXPECT_EQ("ANNOUNCE\n", movra_test::readText(dir_.file("posted.log")));
  EXPECT_EQ((std::vector<std::string>{"7 Post report message to ANNOUNCE area",
                                      "7 Post report message to ANNOUNCE area"}),
            logLines());
}

TEST_P(ReportTest, OriginsAndNetmail) {
  loadWith("NetmailArea NETMAIL $configDir/net -b jam\nFileArea A $configDir/a\nreportOrigin\n");
  commandLine_.doAnnounce = true;
  commandLine_.announceAreaArg = "NETMAIL";
  add("A", "A.ZIP", 7, {"described"});
  add("A", "B.ZIP", 8, {});
  reportNewFiles(*context_, kNoWorkRecords);
  auto stored = messages("net", msgbase::MSGTYPE_JAM);
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ("Jane Sysop", stored[0].header.to);
  EXPECT_EQ("\r>Area : A\r" + kRule + " A.ZIP                7 described\r" + k24 +
                "Orig: 2:222/2.0\r" + " B.ZIP                8 " + k24 + "Orig: 2:222/2.0\r\r" +
                kRule + " 15 bytes in 2 file(s)\r",
            stored[0].body.substr(0, stored[0].body.find(" \r---")));
}

// Names of 12 and 13 characters, description lines of 50 and 51 characters and one word longer
// than a line, as the report has laid them out from the start.
TEST_P(ReportTest, NamesAndWrapping) {
  loadWith(
      "EchoArea ANNOUNCE $configDir/ann -b msg\nannounceArea ANNOUNCE\nFileArea A $configDir/a\n");
  const std::string fifty(50, 'f'), b25(25, 'b'), c25(25, 'c');
  add("A", "TWELVE12.ZIP", 1234567, {fifty, b25 + " " + c25, std::string(120, 'w')});
  add("A", "THIRTEEN.ZIP1", 4294967296, {"one line"});
  reportNewFiles(*context_, kNoWorkRecords);
  auto stored = messages("ann", msgbase::MSGTYPE_SDM | msgbase::MSGTYPE_ECHO);
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ("\r>Area : A\r" + kRule + " THIRTEEN.ZIP1\r" + std::string(13, ' ') +
                "4294967296 one line\r" + " TWELVE12.ZIP   1234567 " + fifty + "\r" + k24 + b25 +
                " " + c25 + " \r" + k24 + std::string(54, 'w') + "\r" + k24 + std::string(54, 'w') +
                "\r" + k24 + std::string(12, 'w') + " \r" + kRule +
                " 4296201863 bytes in 2 file(s)\r",
            stored[0].body.substr(0, stored[0].body.find(" \r---")));
}

// The descriptions of a CP866 area, in a report into an area of each charset: converted once into
// UTF-8 and then into the area's charset, named by a CHRS kludge; read back through the message
// base library, and in the JAM header as a CHRS reader finds it.
TEST_P(ReportTest, ACp866AreaReportedIntoAreasOfOtherCharsets) {
  loadWith(
      "FileArea RU $configDir/ru -charset CP866 -d \"Russian files\"\n"
      "EchoArea UTF $configDir/utf -b jam -charset UTF-8\n"
      "EchoArea DOS $configDir/dos -b msg -charset CP437\n"
      "EchoArea RUS $configDir/rus -b jam -charset cp866\n");
  commandLine_.doAnnounce = true;
  // "Privet" in CP866, a box, and seven words of five letters: 41 characters, one line.
  const std::string hello = "\x8F\xE0\xA8\xA2\xA5\xE2 \xC9\xCD\xBB";
  std::string words;
  for (int i = 0; i < 7; ++i) words += i ? " \xA0\xA1\xA2\xA3\xA4" : "\xA0\xA1\xA2\xA3\xA4";
  struct Case {
    const char* area;
    const char* base;
    int type;
    std::string entry;
    std::string chrs;
  };
  const Case cases[] = {
      {"UTF", "utf", msgbase::MSGTYPE_JAM,
       " R.ZIP                7 Привет ╔═╗\r" + k24 + "абвгд абвгд абвгд абвгд абвгд абвгд абвгд\r",
       "\001CHRS: UTF-8 4"},
      {"DOS", "dos", msgbase::MSGTYPE_SDM,
       " R.ZIP                7 ?????? \xC9\xCD\xBB\r" + k24 +
           "????? ????? ????? ????? ????? ????? ?????\r",
       "\001CHRS: CP437 2"},
      {"RUS", "rus", msgbase::MSGTYPE_JAM,
       " R.ZIP                7 " + hello + "\r" + k24 + words + "\r", "\001CHRS: CP866 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    commandLine_.announceAreaArg = c.area;
    add("RU", "R.ZIP", 7, {hello, words});
    reportNewFiles(*context_, kNoWorkRecords);
    auto stored = messages(c.base, c.type | msgbase::MSGTYPE_ECHO);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ("\r>Area : RU : Russian files\r" + kRule + c.entry + kRule +
                  " 7 bytes in 1 file(s)\r \r--- Movra 1.0.0-stable/lnx\r"
                  " * Origin: Test Node (2:5020/1)\r",
              stored[0].body);
    const std::string& control = stored[0].control;
    EXPECT_EQ("\001FLAGS NPD" + c.chrs, control.substr(control.find("\001FLAGS")));
  }
  // What a JAM reader takes the charset from: an FTSKLUDGE subfield (2000) holding the kludge.
  const std::string header = movra_test::readFile(dir_.file("rus.jhr"));
  const std::string subfield = std::string("\xD0\x07\x00\x00\x0D\x00\x00\x00", 8) + "CHRS: CP866 2";
  EXPECT_NE(std::string::npos, header.find(subfield));
}

TEST_P(ReportTest, NothingToReportOrNowhereToPost) {
  loadWith(
      "FileArea A $configDir/a\nEchoArea NOBASE passthrough\npostedAreasLog "
      "$configDir/posted.log\n");
  reportNewFiles(*context_, kNoWorkRecords);  // no report area: the list stays
  add("A", "A.ZIP", 1, {});
  reportNewFiles(*context_, kNoWorkRecords);
  EXPECT_EQ(1u, context_->newFiles.size());

  commandLine_.doAnnounce = true;
  commandLine_.announceAreaArg = "NOBASE";
  reportNewFiles(*context_, kNoWorkRecords);
  EXPECT_TRUE(context_->newFiles.empty());
  EXPECT_EQ((std::vector<std::string>{"9 Can't put message to passthrough area NOBASE!"}),
            logLines());
  EXPECT_EQ("NOBASE\n", movra_test::readText(dir_.file("posted.log")));
  reportNewFiles(*context_, kNoWorkRecords);  // nothing new: no second line
  EXPECT_EQ("NOBASE\n", movra_test::readText(dir_.file("posted.log")));
}

// The bound 0 is the case named Spilled, the default bound the one named Held; every ReportTest
// runs with both.
INSTANTIATE_TEST_SUITE_P(Lists, ReportTest,
                         ::testing::Values(NewFileList::kDefaultBound, size_t{0}),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return info.param == 0 ? "Spilled" : "Held";
                         });

}  // namespace
}  // namespace movra
