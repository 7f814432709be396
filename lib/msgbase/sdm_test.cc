// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The *.MSG backend at the level of its files: the bytes of a stored message, the numbering of
// new files, which names count, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "msgbase/api.h"
#include "msgbase/bytes.h"
#include "msgbase/test_helpers.h"
#include "test_support.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;
using movra_test::readFile;
using movra_test::ScopedTempDir;
using movra_test::writeFile;
using namespace testing_helpers;
using namespace std::string_literals;

// Text starts at this offset, so an expected file size is 190 plus the text, and one more where a
// closing NUL is stored.
constexpr size_t kHeader = 190;

// A stored message as another program writes it: the 190-byte header, then `text` as given
// (the caller adds the NUL).
std::string storedMessage(const std::string& from, const std::string& text) {
  // Bytes not set below stay zero, including the address words and counters, so a test that needs
  // them patches the result afterwards.
  std::string b(kHeader, '\0');
  putFixedString(b, 0, 36, from);
  putFixedString(b, 36, 36, "Sysop");
  putFixedString(b, 72, 72, "hello");
  putFixedString(b, 144, 20, "01 Jan 25  10:00:00");
  putU16(b, 186, MSGLOCAL);
  return b + text;
}

// Names come back as a set because directory order is unspecified. A directory that is missing or
// cannot be read ends the loop through `ec` instead of throwing, so the result is then empty or
// partial.
std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

class SdmTest : public ::testing::Test {
 protected:
  void SetUp() override { MsgOpenApi({0, 2}); }

  // Each case of a table gets its own area.
  std::string area(int index = 0) const { return dir_.file("area" + std::to_string(index)); }
  std::string file(const std::string& name, int index = 0) const {
    return area(index) + static_cast<char>(std::filesystem::path::preferred_separator) + name;
  }

  // `echo` decides how addresses are treated: a netmail area stores them in the header and in
  // kludge lines, an echomail area does neither and takes the origin from the text.
  std::unique_ptr<MsgArea> open(int index = 0, int mode = MSGAREA_CRIFNEC, bool echo = false) {
    return MsgOpenArea(area(index), mode, MSGTYPE_SDM | (echo ? MSGTYPE_ECHO : 0),
                       &damage_.reporter, &status_, &err_);
  }

  ScopedTempDir dir_;
  DamageLog damage_;
  MsgStatus status_ = MsgStatus::kOk;
  std::string err_;
};

// The fixed string field at `at` of `width` bytes: the text, then NULs to the end of the field.
void expectField(const std::string& b, size_t at, size_t width, const std::string& text) {
  // `text` must not be longer than `width`, or the unsigned subtraction wraps to a huge count. The
  // padding is compared too, so stray bytes behind a short name fail the test.
  std::string expected = text + std::string(width - text.size(), '\0');
  EXPECT_EQ(expected, b.substr(at, width)) << "field at " << at;
}

TEST_F(SdmTest, NetmailLayout) {
  // Only the points vary. Point 5 at the origin gives "FMPT 5", point 4 at the destination gives
  // "TOPT 4", and a zero point gives no line. INTL names the destination before the origin. The
  // literals break before FMPT because F is a hex digit and would otherwise be read as part of
  // \x01.
  struct Case {
    uint16_t origPoint, destPoint;
    const char* addressing;  // the kludge lines that lead the text
  } cases[] = {
      {5, 4,
       "\x01INTL 1:2/3 2:5020/1\r\x01"
       "FMPT 5\r\x01TOPT 4\r"},
      {0, 0, "\x01INTL 1:2/3 2:5020/1\r"},
      {5, 0,
       "\x01INTL 1:2/3 2:5020/1\r\x01"
       "FMPT 5\r"},
      {0, 4, "\x01INTL 1:2/3 2:5020/1\r\x01TOPT 4\r"},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    auto a = open(i);
    ASSERT_NE(nullptr, a) << err_;
    Message m = netmailMessage();
    m.header.orig.point = c.origPoint;
    m.header.dest.point = c.destPoint;
    ASSERT_TRUE(addMessage(*a, m));
    // The first message of an empty area gets number 2, and nothing else may lie in the directory.
    ASSERT_EQ((std::set<std::string>{"2.msg"}), filesIn(area(i)));

    std::string b = readFile(file("2.msg", i));
    // In memory the control lines are joined by \x01 alone; in the file each one also ends with
    // CR. The generated addressing lines precede them, and the body follows unchanged.
    std::string text = std::string(c.addressing) +
                       "\x01MSGID: 2:5020/1.5 1a2b3c4d\r\x01PID: Movra 1.0.0\r" + m.body;
    // The one extra byte is the NUL that closes the text.
    ASSERT_EQ(kHeader + text.size() + 1, b.size());
    expectField(b, 0, 36, "Jane Sysop");
    expectField(b, 36, 36, "Filefix");
    expectField(b, 72, 72, "secret");
    expectField(b, 144, 20, "22 Dec 26  01:54:35");
    // With 2:5020/1 writing to 1:2/3 the address words are: destination node 3 at 166, origin node
    // 1 at 168, origin net 5020 at 172, destination net 2 at 174, destination zone 1 at 176,
    // origin zone 2 at 178, then the two points. The attribute word 0x0101 is MSGPRIVATE with
    // MSGLOCAL.
    struct Word {
      size_t at;
      uint16_t value;
    } words[] = {
        {164, 0}, {166, 3},      {168, 1}, {170, 0},           {172, 5020},
        {174, 2}, {176, 1},      {178, 2}, {180, c.destPoint}, {182, c.origPoint},
        {184, 0}, {186, 0x0101}, {188, 0},
    };
    for (const Word& w : words) EXPECT_EQ(w.value, u16At(b, w.at)) << "offset " << w.at;
    EXPECT_EQ(text, b.substr(kHeader, text.size()));
    EXPECT_EQ('\0', b.back());
  }
}

// An INTL the caller gives is kept as it is and not doubled.
TEST_F(SdmTest, NetmailKeepsGivenAddressing) {
  auto a = open();
  ASSERT_NE(nullptr, a);
  Message m = netmailMessage();
  // Only INTL is supplied, so FMPT and TOPT are still made from points 5 and 4. They go in front,
  // and the given INTL keeps its place before MSGID.
  m.control = "\x01INTL 1:2/3 2:5020/1\x01MSGID: 2:5020/1.5 1a2b3c4d";
  ASSERT_TRUE(addMessage(*a, m));
  std::string text = readFile(file("2.msg")).substr(kHeader);
  EXPECT_EQ(
      "\x01"
      "FMPT 5\r\x01TOPT 4\r\x01INTL 1:2/3 2:5020/1\r\x01MSGID: 2:5020/1.5 1a2b3c4d\r" +
          m.body + std::string(1, '\0'),
      text);
}

TEST_F(SdmTest, EchomailLayout) {
  auto a = open(0, MSGAREA_CRIFNEC, true);
  ASSERT_NE(nullptr, a) << err_;
  Message m = echomailMessage();
  // The destination and both points are made nonzero on purpose. Zero words and missing kludges in
  // the file then show that the backend left them out, not that there was nothing to store.
  m.header.dest = {2, 5020, 2, 3};
  m.header.orig.point = 7;
  ASSERT_TRUE(addMessage(*a, m));
  std::string b = readFile(file("2.msg"));
  std::string text = "\x01MSGID: 2:5020/1 00000001\r" + m.body + std::string(1, '\0');
  ASSERT_EQ(kHeader + text.size(), b.size());
  expectField(b, 0, 36, "Movra");
  expectField(b, 36, 36, "All");
  // No address in the header of an echomail, and no addressing kludges.
  for (size_t at = 166; at < 184; at += 2) EXPECT_EQ(0, u16At(b, at)) << "offset " << at;
  EXPECT_EQ(MSGLOCAL, u16At(b, 186));
  EXPECT_EQ(text, b.substr(kHeader));
  for (const char* kludge : {"INTL", "FMPT", "TOPT"}) {
    EXPECT_EQ(std::string::npos, b.find(kludge)) << kludge;
  }
}

// An echomail has its origin address only in the origin line, as this backend and other tossers
// store it.
TEST_F(SdmTest, EchomailOriginFromOriginLine) {
  // The last parentheses on the origin line count, so "A (big) BBS (2:5020/9)" gives 2:5020/9, and
  // a domain such as @fidonet is dropped. Node 99999 does not fit 16 bits, so that address is
  // refused whole. Without a usable address the zone is still 2 and the rest is zero.
  struct Case {
    const char* text;
    NetAddr orig;
  } cases[] = {
      {"Hi\r * Origin: test (2:5020/1)\r", {2, 5020, 1, 0}},
      {"Hi\r * Origin: test (3:633/4.7@fidonet)\rSEEN-BY: 633/4\r", {3, 633, 4, 7}},
      {"Hi\r * Origin: A (big) BBS (2:5020/9)\r\x01PATH: 5020/9\r", {2, 5020, 9, 0}},
      {"Hi\r * Origin: no address\r", {2, 0, 0, 0}},
      {"Hi\r * Origin: bad (2:5020/99999)\r", {2, 0, 0, 0}},
      {"Hi\r", {2, 0, 0, 0}},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].text);
    // The header's address words are zero here, so an origin in the result can come only from the
    // text.
    writeFile(file("2.msg", i), storedMessage("Someone", cases[i].text) + '\0');
    auto a = open(i, MSGAREA_NORMAL, true);
    ASSERT_NE(nullptr, a) << err_;
    auto r = readMessage(*a, 2);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(cases[i].orig, r->header.orig);
    // Reading the origin takes nothing out of the text: SEEN-BY and the trailing PATH line stay in
    // the body.
    EXPECT_EQ(cases[i].text, r->body);
  }
}

TEST_F(SdmTest, NewMessagesStartAtTwo) {
  // The next number is one above the highest present, but at least 2. Gaps are not filled: 2 and 5
  // give 6. In the last case 99.txt and 100.msg.bak do not count, so 3 leads to 4.
  struct Case {
    std::vector<const char*> existing;
    uint32_t next;
  } cases[] = {
      {{}, 2},
      {{"1.msg"}, 2},
      {{"7.msg"}, 8},
      {{"2.msg", "5.MSG"}, 6},
      {{"3.msg", "abc.msg", "99.txt", "100.msg.bak"}, 4},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(i);
    std::set<std::string> expected;
    for (const char* name : cases[i].existing) {
      writeFile(file(name, i), storedMessage("Other", "text\r") + '\0');
      expected.insert(name);
    }
    auto a = open(i);
    ASSERT_NE(nullptr, a) << err_;
    ASSERT_TRUE(addMessage(*a, netmailMessage())) << a->error();
    // numMsg() is the highest number, not a count: 7.msg and the new 8.msg give 8.
    EXPECT_EQ(cases[i].next, a->numMsg());
    expected.insert(std::to_string(cases[i].next) + ".msg");
    EXPECT_EQ(expected, filesIn(area(i)));  // nor a temporary file left behind
  }
}

// Another writer created the numbers this area would have taken: they are left alone and the
// message goes to the next free number.
TEST_F(SdmTest, NumberTakenByAnotherWriter) {
  writeFile(file("2.msg"), storedMessage("First", "one\r") + '\0');
  auto a = open();
  ASSERT_NE(nullptr, a);
  std::string three = storedMessage("Other writer", "three\r") + '\0';
  std::string four = storedMessage("Other writer", "four\r") + '\0';
  // Both files appear after the area was opened with 2.msg alone, so the numbers it knows of are
  // out of date when it adds a message.
  writeFile(file("3.msg"), three);
  writeFile(file("4.msg"), four);

  ASSERT_TRUE(addMessage(*a, netmailMessage()));
  EXPECT_EQ(5u, a->numMsg());
  EXPECT_EQ(three, readFile(file("3.msg")));
  EXPECT_EQ(four, readFile(file("4.msg")));
  auto r = readMessage(*a, 5);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("Jane Sysop", r->header.from);
  // A second message shows that numbering goes on from 5 and does not run into the foreign files
  // again.
  ASSERT_TRUE(addMessage(*a, netmailMessage()));
  EXPECT_EQ(6u, a->numMsg());
  EXPECT_EQ((std::set<std::string>{"2.msg", "3.msg", "4.msg", "5.msg", "6.msg"}), filesIn(area()));
}

// A power cut left the newest message file without its data: a writer hears of it and takes
// the next number; the file stays for the sysop (another writer may be filling it).
TEST_F(SdmTest, AMessageFileWithoutItsHeaderIsReportedToAWriter) {
  writeFile(file("2.msg"), storedMessage("First", "one\r") + '\0');
  writeFile(file("3.msg"), "");
  auto reader = open(0, MSGAREA_NORMAL);
  ASSERT_NE(nullptr, reader) << err_;
  EXPECT_TRUE(damage_.lines.empty());
  auto a = open();
  ASSERT_NE(nullptr, a) << err_;
  EXPECT_EQ(std::vector<std::string>{file("3.msg") +
                                     ": 0 bytes is no stored message (header is 190 bytes)"},
            damage_.lines);
  ASSERT_TRUE(addMessage(*a, netmailMessage()));
  EXPECT_EQ(4u, a->numMsg());
  EXPECT_EQ("", readFile(file("3.msg")));
  // The writer also names it, with its time, for whoever knows whose it is.
  std::vector<MsgArea::TornMessage> torn = a->tornMessages();
  ASSERT_EQ(1u, torn.size());
  EXPECT_EQ(3u, torn[0].number);
  EXPECT_EQ(std::filesystem::last_write_time(file("3.msg")), torn[0].changed);
  EXPECT_TRUE(reader->tornMessages().empty());
  ASSERT_EQ(0, a->killMsg(3));
  EXPECT_TRUE(a->tornMessages().empty());
}

// A walk visits the numbers that have a file, in order, however far apart.
TEST_F(SdmTest, WalkVisitsTheFiles) {
  for (const char* name : {"3.msg", "1.msg", "4000000000.msg", "4294967295.msg", "x.msg"}) {
    writeFile(file(name), storedMessage("Other", "text\r") + '\0');
  }
  auto a = open(0, MSGAREA_NORMAL);
  ASSERT_NE(nullptr, a) << err_;
  EXPECT_EQ((std::vector<uint32_t>{1, 3, 4000000000u, 0xffffffffu}), walk(*a));
}

// Which file names are messages: N.msg in any case, N from 1 to 2^32-1.
TEST_F(SdmTest, FileNames) {
  // The limits matter most: 4294967295 is the largest 32-bit number and is accepted, while
  // 4294967296 must be refused rather than wrap to 0. Signs, blanks and letters beside the digits
  // also rule a name out.
  struct Case {
    const char* name;
    uint32_t number;  // 0: not a message
  } cases[] = {
      {"12.msg", 12},
      {"12.MSG", 12},
      {"12.Msg", 12},
      {"1.msg", 1},
      {"4294967295.msg", 0xffffffffu},
      {"4294967296.msg", 0},
      {"0.msg", 0},
      {"abc.msg", 0},
      {".msg", 0},
      {"12.msg.bak", 0},
      {"1a.msg", 0},
      {"-1.msg", 0},
      {"12 .msg", 0},
      {"12.ms", 0},
      {"12.msgx", 0},
      {"12345678901234.msg", 0},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    writeFile(file(c.name, i), storedMessage("Name Test", "body\r") + '\0');
    auto a = open(i, MSGAREA_NORMAL);
    ASSERT_NE(nullptr, a) << err_;
    // With a single file in the area the highest number is that file's own, and 0 means the name
    // was passed over.
    EXPECT_EQ(c.number, a->numMsg());
    if (c.number == 0) continue;
    // Reading goes through the name as it is on disk. Where file names are case-sensitive, 12.MSG
    // could not be opened under a rebuilt "12.msg".
    auto r = readMessage(*a, c.number);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ("Name Test", r->header.from);
    EXPECT_EQ("body\r", r->body);
  }
}

// A damaged file makes its own message fail and nothing else.
TEST_F(SdmTest, DamagedFiles) {
  const std::string kAs(kHeader, 'A');
  // The header size is the dividing line: 189 bytes are damage, 190 are a valid message with empty
  // text. Contents with an embedded NUL need the `s` suffix, since a plain literal would be cut at
  // the first NUL. An LF straight after a kludge's CR is dropped, but one in the body is kept.
  // Kludges with numbers beyond 16 bits stay in the control text as written.
  struct Case {
    const char* what;
    std::string content;
    MsgStatus status;
    const char* control;
    const char* body;
  } cases[] = {
      {"empty file", "", MsgStatus::kDamaged, "", ""},
      {"100 bytes", std::string(100, 'x'), MsgStatus::kDamaged, "", ""},
      {"one byte short of a header", std::string(kHeader - 1, '\0'), MsgStatus::kDamaged, "", ""},
      {"header alone", storedMessage("X", ""), MsgStatus::kOk, "", ""},
      {"no NUL at the end", storedMessage("X", "Line one\rLine two"), MsgStatus::kOk, "",
       "Line one\rLine two"},
      {"text after the NUL", storedMessage("X", "kept\r\0\x01MSGID: x\rgone"s), MsgStatus::kOk, "",
       "kept\r"},
      {"kludge without CR or NUL", storedMessage("X", "\x01MSGID: 1:2/3 4"), MsgStatus::kOk,
       "\x01MSGID: 1:2/3 4", ""},
      {"CR LF line ends", storedMessage("X", "\x01MSGID: a\r\nHi\r\n\0"s), MsgStatus::kOk,
       "\x01MSGID: a", "Hi\r\n"},
      {"bad addressing kludges",
       storedMessage("X",
                     "\x01INTL 99999:1/1 x\r\x01"
                     "FMPT 70000\r\x01TOPT\rB\r\0"s),
       MsgStatus::kOk,
       "\x01INTL 99999:1/1 x\x01"
       "FMPT 70000\x01TOPT",
       "B\r"},
      {"fields without NUL", kAs + "text", MsgStatus::kOk, "", "text"},
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // The log is shared by all cases, so it is emptied to make the count below belong to this case
    // alone.
    damage_.lines.clear();
    // Intact neighbours on both sides show that the bad file stops neither the scan nor access to
    // the messages after it.
    writeFile(file("2.msg", i), storedMessage("Before", "intact\r") + '\0');
    writeFile(file("3.msg", i), c.content);
    writeFile(file("4.msg", i), storedMessage("After", "intact\r") + '\0');
    auto a = open(i, MSGAREA_NORMAL);
    ASSERT_NE(nullptr, a) << err_;
    // Opening counts file names, so the damaged 3.msg does not lower the result.
    EXPECT_EQ(4u, a->numMsg());
    auto r = readMessage(*a, 3);
    if (c.status == MsgStatus::kOk) {
      ASSERT_NE(nullptr, r);
      EXPECT_EQ(c.control, r->control);
      EXPECT_EQ(c.body, r->body);
      // Oddities that still give a readable message are accepted without a report.
      EXPECT_TRUE(damage_.lines.empty());
    } else {
      EXPECT_EQ(nullptr, r);
      EXPECT_EQ(c.status, a->status());
      // The count is taken before the second open below, so it covers the failed read alone.
      ASSERT_EQ(1u, damage_.lines.size());
      EXPECT_NE(std::string::npos, damage_.lines[0].find("3.msg")) << damage_.lines[0];
      EXPECT_EQ(nullptr, a->openMsg(MOPEN_RW, 3));
    }
    for (uint32_t n : {2u, 4u}) {
      auto intact = readMessage(*a, n);
      ASSERT_NE(nullptr, intact) << n;
      EXPECT_EQ("intact\r", intact->body);
    }
  }
  // All 36 and 72 bytes of a field without NUL are the name, and no more.
  writeFile(file("2.msg", 99), kAs + std::string(1, '\0'));
  auto a = open(99, MSGAREA_NORMAL);
  ASSERT_NE(nullptr, a);
  auto r = readMessage(*a, 2);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(std::string(36, 'A'), r->header.from);
  EXPECT_EQ(std::string(36, 'A'), r->header.to);
  EXPECT_EQ(std::string(72, 'A'), r->header.subj);
}

// A header rewrite changes the header fields it owns and leaves the text and the fields the
// stored header has beyond those of XMSG (times read, cost, next reply) as they were.
TEST_F(SdmTest, RewriteChangesHeaderOnly) {
  // The bytes behind the NUL are not part of the message when read, yet the rewrite must leave
  // them in the file.
  std::string stored = storedMessage("Other", "\x01MSGID: 1:2/3 4\rbody\r\0after"s);
  // XMSG has no place for these three values, so a header rebuilt from XMSG alone would lose them.
  // They are nonzero to make such a loss visible.
  putU16(stored, 164, 3);   // timesRead
  putU16(stored, 170, 9);   // cost
  putU16(stored, 188, 12);  // nextReply
  writeFile(file("2.msg"), stored);
  auto a = open(0, MSGAREA_NORMAL);
  ASSERT_NE(nullptr, a);
  {
    // The inner block ends the message object's life before the file is read back.
    auto msg = a->openMsg(MOPEN_RW, 2);
    ASSERT_NE(nullptr, msg);
    XMSG h;
    // A length of 0 and null buffers fetch the header alone. Starting from the stored header means
    // that just the attribute differs when it is written back.
    ASSERT_GE(msg->read(&h, 0, 0, nullptr, nullptr), 0);
    h.attr |= MSGREAD;
    ASSERT_EQ(0, msg->write(false, &h, {}, 0, {}));
  }
  std::string b = readFile(file("2.msg"));
  ASSERT_EQ(stored.size(), b.size());
  EXPECT_EQ(stored.substr(kHeader), b.substr(kHeader));
  EXPECT_EQ(MSGLOCAL | MSGREAD, u16At(b, 186));
  EXPECT_EQ(3, u16At(b, 164));
  EXPECT_EQ(9, u16At(b, 170));
  EXPECT_EQ(12, u16At(b, 188));
  // The first 164 bytes hold the names, subject and date text, which must survive the trip through
  // XMSG byte for byte.
  EXPECT_EQ(stored.substr(0, 164), b.substr(0, 164));
}

TEST_F(SdmTest, KillRemovesTheFile) {
  auto a = open();
  ASSERT_NE(nullptr, a);
  ASSERT_TRUE(addMessage(*a, netmailMessage()));
  ASSERT_TRUE(addMessage(*a, netmailMessage()));
  ASSERT_EQ(0, a->killMsg(2));
  EXPECT_EQ((std::set<std::string>{"3.msg"}), filesIn(area()));
  // The remaining message keeps number 3: killing does not renumber, and numMsg() still gives the
  // highest number, though one file is left.
  EXPECT_EQ(3u, a->numMsg());
}

}  // namespace
}  // namespace msgbase
