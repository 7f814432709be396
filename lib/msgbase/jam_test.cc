// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The JAM backend at the level of its files: the bytes of a fresh base and of written messages,
// kills, numbering from BaseMsgNum, upper-case files, and recovery from truncated and corrupted
// files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>

#include "msgbase/api.h"
#include "msgbase/bytes.h"
#include "msgbase/test_helpers.h"
#include "test_platform.h"
#include "test_support.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;
using movra_test::readFile;
using movra_test::ScopedTempDir;
using movra_test::writeFile;
using namespace testing_helpers;

// Checks a JAM base by comparing the raw bytes of its files with what goes in and comes out
// through MsgArea. The helpers find headers, subfields and texts from literal offsets instead of
// the backend's decoders, so a layout error shared by its writer and reader still shows. JamTest
// keeps numbered bases in a temporary directory. JamDamageTest writes three messages to base 0,
// keeps a copy of the files in memory, and puts altered copies at base 1, where each message must
// be intact, damaged or gone.
constexpr size_t kFixed = 1024;
constexpr size_t kMsgHeader = 76;
constexpr uint32_t kNone = 0xffffffff;
constexpr uint32_t kDeleted = 0x80000000;
constexpr uint32_t kWritten = 1797904475;  // 22 Dec 26  01:54:35, as if it were UTC

struct Subfield {
  uint16_t id;
  std::string data;
  bool operator==(const Subfield&) const = default;
};

// Lets a failed comparison of subfield lists print ids and data.
std::ostream& operator<<(std::ostream& out, const Subfield& f) {
  return out << "{" << f.id << ", \"" << f.data << "\"}";
}

// The subfields of the header at `at`, read independently of the backend; a subfield that runs
// past SubfieldLen fails the test.
std::vector<Subfield> subfieldsAt(const std::string& jhr, size_t at) {
  std::vector<Subfield> fields;
  // SubfieldLen, at byte 8 of the header, counts the bytes after the 76 fixed ones.
  size_t pos = at + kMsgHeader, end = pos + u32At(jhr, at + 8);
  // When the header claims more than the file holds, the loop does not start and the list comes
  // back empty.
  while (pos < end && end <= jhr.size()) {
    uint32_t length = u32At(jhr, pos + 4);
    EXPECT_EQ(0, u16At(jhr, pos + 2)) << "HiID at " << pos;
    if (pos + 8 + length > end) {
      ADD_FAILURE() << "subfield at " << pos << " runs past the header";
      break;
    }
    fields.push_back({u16At(jhr, pos), jhr.substr(pos + 8, length)});
    pos += 8 + length;
  }
  return fields;
}

// A subfield costs 8 bytes for its two id halves and its length, plus its data: "secret" takes 14.
size_t encodedSize(const std::vector<Subfield>& fields) {
  size_t size = 0;
  for (const Subfield& f : fields) size += 8 + f.data.size();
  return size;
}

struct BaseFiles {
  std::string jhr, jdt, jdx;
};

// Where each message of a base lies, from its .jdx and headers.
struct Placement {
  // Both ranges are half-open: headerEnd and textEnd are the first byte after the subfields and
  // after the text, so a file cut to exactly that size still holds the whole part.
  size_t header, headerEnd, text, textEnd;
};

std::vector<Placement> placementsOf(const BaseFiles& f) {
  std::vector<Placement> all;
  // A partial last record is ignored. The offsets are followed unchecked, so this is for bases
  // whose index is intact.
  for (size_t at = 0; at + 8 <= f.jdx.size(); at += 8) {
    size_t h = u32At(f.jdx, at + 4);
    // Bytes 8, 60 and 64 of a header are SubfieldLen, Offset and TxtLen.
    all.push_back({h, h + kMsgHeader + u32At(f.jhr, h + 8), u32At(f.jhr, h + 60),
                   u32At(f.jhr, h + 60) + u32At(f.jhr, h + 64)});
  }
  return all;
}

void putU32At(std::string& b, size_t at, uint32_t v) {
  // A failed ASSERT returns from this function alone; a caller that must stop as well has to look
  // at HasFatalFailure().
  ASSERT_LE(at + 4, b.size());
  putU32(b, at, v);
}

// A JAM stamp of now is local time taken as UTC: within a day of the UTC clock.
void expectAboutNow(uint32_t stamp, const char* what) {
  int64_t now = std::time(nullptr);
  // Local time runs up to 14 hours ahead of UTC, so 26 hours leaves room for every zone. The stamp
  // is widened first so that the difference can be negative.
  EXPECT_LT(std::abs(static_cast<int64_t>(stamp) - now), 26 * 3600) << what;
}

class JamTest : public ::testing::Test {
 protected:
  void SetUp() override { MsgOpenApi({0, 2}); }

  // The path has no extension; each index gets a directory of its own, which lets UpperCaseFiles
  // list one base's files alone.
  std::string base(int index = 0) const {
    return dir_.file("jam" + std::to_string(index) + "/base");
  }

  // status_ and err_ tell how the open went; later failures are read from the area's own status().
  // The area keeps reporting to damage_ after the open, so it must not outlive the fixture.
  std::unique_ptr<MsgArea> open(int index = 0, int mode = MSGAREA_CRIFNEC, bool echo = false) {
    return MsgOpenArea(base(index), mode, MSGTYPE_JAM | (echo ? MSGTYPE_ECHO : 0),
                       &damage_.reporter, &status_, &err_);
  }

  BaseFiles files(int index = 0, const char* jhr = ".jhr", const char* jdt = ".jdt",
                  const char* jdx = ".jdx") const {
    return {readFile(base(index) + jhr), readFile(base(index) + jdt), readFile(base(index) + jdx)};
  }

  // Replaces three files and leaves a .jlr as it is. No area should be open on the base meanwhile.
  void put(int index, const BaseFiles& f) const {
    writeFile(base(index) + ".jhr", f.jhr);
    writeFile(base(index) + ".jdt", f.jdt);
    writeFile(base(index) + ".jdx", f.jdx);
  }

  ScopedTempDir dir_;
  DamageLog damage_;
  MsgStatus status_ = MsgStatus::kOk;
  std::string err_;
};

TEST_F(JamTest, FreshBase) {
  // The area is a temporary, destroyed at the end of this statement, so the files below are read
  // with no area open.
  ASSERT_NE(nullptr, open()) << err_;
  std::string jhr = readFile(base() + ".jhr");
  ASSERT_EQ(kFixed, jhr.size());
  // The explicit length keeps the NUL, which would otherwise end the literal.
  EXPECT_EQ(std::string("JAM\0", 4), jhr.substr(0, 4));
  expectAboutNow(u32At(jhr, 4), "DateCreated");
  EXPECT_EQ(1u, u32At(jhr, 8));      // ModCounter
  EXPECT_EQ(0u, u32At(jhr, 12));     // ActiveMsgs
  EXPECT_EQ(kNone, u32At(jhr, 16));  // PasswordCRC
  EXPECT_EQ(1u, u32At(jhr, 20));     // BaseMsgNum
  EXPECT_EQ(std::string(1000, '\0'), jhr.substr(24));
  for (const char* ext : {".jdt", ".jdx", ".jlr"}) {
    std::error_code ec;
    // For a missing file file_size returns the largest value and sets `ec`, so both checks fail
    // instead of throwing.
    EXPECT_EQ(0u, fs::file_size(base() + ext, ec)) << ext;
    EXPECT_FALSE(ec) << ext << ": " << ec.message();
  }
  EXPECT_EQ(0u, open()->numMsg());
}

// The 76-byte header of a netmail, its subfields, the text and the index record; then a second
// message appended after it.
TEST_F(JamTest, NetmailLayout) {
  auto a = open();
  ASSERT_NE(nullptr, a) << err_;
  Message m = netmailMessage();
  // The literal is split after some \x01 because C and F are hex digits: "\x01CHRS" would be read
  // as one longer escape.
  m.control =
      "\x01MSGID: 2:5020/1.5 1a2b3c4d\x01REPLY: 2:5020/2 11112222\x01PID: Movra 1.0.0"
      "\x01TZUTC: 0100\x01"
      "CHRS: CP866 2\x01"
      "FLAGS DIR";
  // The last line starts with \x01, so it must leave the text and become a subfield.
  m.body = "+NODELIST\r-R50.FILES\r\x01Via 2:5020/1 @20261222.015435\r";
  ASSERT_TRUE(addMessage(*a, m));

  BaseFiles f = files();
  // The order is that of subfieldsOf: addresses, names and subject, then kludges as they stand in
  // the control information, then those found in the body. FLAGS has no entry among the known
  // prefixes there, so it is stored under 2000 with its name, not under 2003.
  std::vector<Subfield> expected = {
      {0, "2:5020/1.5"},        {1, "1:2/3.4"},      {2, "Jane Sysop"},
      {3, "Filefix"},           {6, "secret"},       {4, "2:5020/1.5 1a2b3c4d"},
      {5, "2:5020/2 11112222"}, {7, "Movra 1.0.0"},  {2004, "0100"},
      {2000, "CHRS: CP866 2"},  {2000, "FLAGS DIR"}, {2000, "Via 2:5020/1 @20261222.015435"},
  };
  const std::string text = "+NODELIST\r-R50.FILES\r";  // kludges are not in the text
  // Twelve subfields take 96 bytes of ids and lengths and 142 of data, 238 together, so the file
  // has 1024 + 76 + 238 = 1338 bytes.
  ASSERT_EQ(kFixed + kMsgHeader + encodedSize(expected), f.jhr.size());
  EXPECT_EQ(std::string("JAM\0", 4), f.jhr.substr(kFixed, 4));
  EXPECT_EQ(1, u16At(f.jhr, kFixed + 4));  // Revision
  EXPECT_EQ(0, u16At(f.jhr, kFixed + 6));
  struct Field {
    size_t at;
    uint32_t value;
    const char* name;
  } fields[] = {
      {8, static_cast<uint32_t>(encodedSize(expected)), "SubfieldLen"},
      {12, 0, "TimesRead"},
      {16, 0xa20963d8, "MSGIDcrc"},
      {20, 0x4e62e8ea, "REPLYcrc"},
      {24, 0, "ReplyTo"},
      {28, 0, "Reply1st"},
      {32, 0, "ReplyNext"},
      {36, kWritten, "DateWritten"},
      {40, 0, "DateReceived"},
      {48, 1, "MessageNumber"},
      {52, 0x02000005, "Attribute"},  // TYPENET | PRIVATE | LOCAL
      {56, 0, "Attribute2"},
      {60, 0, "Offset"},
      {64, static_cast<uint32_t>(text.size()), "TxtLen"},
      {68, kNone, "PasswordCRC"},
      {72, 0, "Cost"},
  };
  for (const Field& field : fields) {
    EXPECT_EQ(field.value, u32At(f.jhr, kFixed + field.at)) << field.name;
  }
  // This field depends on the clock, so it is left out of the table above.
  expectAboutNow(u32At(f.jhr, kFixed + 44), "DateProcessed");
  EXPECT_EQ(expected, subfieldsAt(f.jhr, kFixed));
  EXPECT_EQ(text, f.jdt);
  ASSERT_EQ(8u, f.jdx.size());
  EXPECT_EQ(0x538f04c3u, u32At(f.jdx, 0));  // JAMCRC of "filefix"
  EXPECT_EQ(kFixed, u32At(f.jdx, 4));
  // A fresh base starts at 1 and one added message raises it once.
  EXPECT_EQ(2u, u32At(f.jhr, 8));   // ModCounter
  EXPECT_EQ(1u, u32At(f.jhr, 12));  // ActiveMsgs

  ASSERT_TRUE(addMessage(*a, m));
  BaseFiles g = files();
  size_t second = f.jhr.size();
  // Adding a message may change only bytes 8 to 15 of what was there, ModCounter and ActiveMsgs.
  // With those put back, the old part must equal the earlier file.
  EXPECT_EQ(f.jhr, g.jhr.substr(0, second).replace(8, 8, f.jhr.substr(8, 8)));
  EXPECT_EQ(2u, u32At(g.jhr, second + 48));           // MessageNumber
  // The second text begins where the first ends, at 21.
  EXPECT_EQ(text.size(), u32At(g.jhr, second + 60));  // Offset
  EXPECT_EQ(text + text, g.jdt);
  ASSERT_EQ(16u, g.jdx.size());
  // Byte 12 is the second word of the second 8-byte record: the header offset, after the
  // receiver's CRC.
  EXPECT_EQ(second, u32At(g.jdx, 12));
  EXPECT_EQ(3u, u32At(g.jhr, 8));
  EXPECT_EQ(2u, u32At(g.jhr, 12));
}

TEST_F(JamTest, EchomailLayout) {
  auto a = open(0, MSGAREA_CRIFNEC, true);
  ASSERT_NE(nullptr, a) << err_;
  Message m = echomailMessage();
  m.control +=
      "\x01"
      "FLAGS NPD";
  const std::string visible = "Hello\r--- Movra\r * Origin: test (2:5020/1)\r";
  const std::string trailer =
      "SEEN-BY: 5020/1 2\rSEEN-BY: 5020/3\r\x01PATH: 5020/1\r\x01PATH: 5020/9\r";
  m.body = visible + trailer;
  ASSERT_TRUE(addMessage(*a, m));

  BaseFiles f = files();
  // No subfield 1 here: the destination address is stored for netmail only. SEEN-BY and PATH come
  // last, after the kludges.
  std::vector<Subfield> expected = {
      {0, "2:5020/1"},          {2, "Movra"},        {3, "All"},         {6, "New files"},
      {4, "2:5020/1 00000001"}, {2000, "FLAGS NPD"}, {2001, "5020/1 2"}, {2001, "5020/3"},
      {2002, "5020/1"},         {2002, "5020/9"},
  };
  EXPECT_EQ(expected, subfieldsAt(f.jhr, kFixed));
  EXPECT_EQ(0x01000001u, u32At(f.jhr, kFixed + 52));  // TYPEECHO | LOCAL
  EXPECT_EQ(0x3b068d0bu, u32At(f.jhr, kFixed + 16));  // MSGIDcrc
  // With no REPLY kludge the field keeps the value for none, not zero.
  EXPECT_EQ(kNone, u32At(f.jhr, kFixed + 20));        // no REPLY
  EXPECT_EQ(visible, f.jdt);
  EXPECT_EQ(0xc4e78e22u, u32At(f.jdx, 0));  // JAMCRC of "all"

  // Reading puts SEEN-BY and PATH back at the end of the body, in their order.
  auto r = readMessage(*a, 1);
  ASSERT_NE(nullptr, r);
  // The round trip is exact because the SEEN-BY and PATH lines already stood after the visible
  // text, SEEN-BY first, each ending in \r. Reading rebuilds them in that form.
  EXPECT_EQ(m.body, r->body);
  EXPECT_EQ(
      "\x01MSGID: 2:5020/1 00000001\x01"
      "FLAGS NPD",
      r->control);
}

// Only lines that begin with SEEN-BY or a kludge leave the stored text, whichever of them a body
// holds; a body without any is stored as it is.
TEST_F(JamTest, BodyLinesThatLeaveTheText) {
  // The first two bodies take the early return of subfieldsOf. The last one contains "SEEN-BY: "
  // and so goes through the line loop, yet must come out unchanged: the words are not at the start
  // of a line, and \x02 does not mark a kludge. "No line end" must not gain a \r.
  struct Case {
    std::string visible;
    std::string taken;  // read back after the visible text
  } cases[] = {
      {"Plain\rtext\r", ""},
      {"No line end", ""},
      {"Hello\r", "SEEN-BY: 5020/1 2\r"},
      {"Hello\r", "\x01PATH: 5020/1\r"},
      {"Says SEEN-BY: 5020/1 within a line\r\x02\r", ""},
  };
  auto a = open(0, MSGAREA_CRIFNEC, true);
  ASSERT_NE(nullptr, a) << err_;
  uint32_t number = 0;
  for (const Case& c : cases) {
    Message m = echomailMessage();
    m.body = c.visible + c.taken;
    // Texts are appended, so the old size is where the new text starts.
    size_t before = files().jdt.size();
    ASSERT_TRUE(addMessage(*a, m));
    EXPECT_EQ(c.visible, files().jdt.substr(before)) << c.visible;
    auto r = readMessage(*a, ++number);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(m.body, r->body);
  }
}

// ToCRC is the JAM CRC of the lower-cased receiver name.
TEST_F(JamTest, IndexCrcOfReceiver) {
  // Three spellings of one name must share a CRC, since the index is compared without regard to
  // case. The empty name leaves the starting value, 0xffffffff, untouched.
  struct Case {
    const char* to;
    uint32_t crc;
  } cases[] = {
      {"All", 0xc4e78e22},   {"ALL", 0xc4e78e22},      {"all", 0xc4e78e22},
      {"Sysop", 0x754fadb6}, {"John Doe", 0x54fcca8f}, {"", 0xffffffff},
  };
  auto a = open(0, MSGAREA_CRIFNEC, true);
  ASSERT_NE(nullptr, a);
  for (const Case& c : cases) {
    Message m = echomailMessage();
    m.header.to = c.to;
    ASSERT_TRUE(addMessage(*a, m));
  }
  std::string jdx = readFile(base() + ".jdx");
  // One 8-byte record per message, 48 bytes for the six.
  ASSERT_EQ(8 * std::size(cases), jdx.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].crc, u32At(jdx, 8 * i)) << "\"" << cases[i].to << "\"";
  }
}

// A kill marks the header deleted in place; the index record and the text stay.
TEST_F(JamTest, KillMarksDeleted) {
  auto a = open();
  ASSERT_NE(nullptr, a);
  ASSERT_TRUE(addMessage(*a, netmailMessage()));
  ASSERT_TRUE(addMessage(*a, netmailMessage()));
  BaseFiles before = files();
  ASSERT_EQ(0, a->killMsg(1));
  BaseFiles after = files();

  EXPECT_EQ(before.jdx, after.jdx);
  EXPECT_EQ(before.jdt, after.jdt);
  ASSERT_EQ(before.jhr.size(), after.jhr.size());
  EXPECT_EQ(u32At(before.jhr, 8) + 1, u32At(after.jhr, 8));    // ModCounter
  EXPECT_EQ(u32At(before.jhr, 12) - 1, u32At(after.jhr, 12));  // ActiveMsgs
  EXPECT_EQ(u32At(before.jhr, kFixed + 52) | kDeleted, u32At(after.jhr, kFixed + 52));
  // Nothing else changed: not the text length, not the other message.
  std::string masked = after.jhr;
  // Puts back the three fields a kill may change, ModCounter, ActiveMsgs and the attributes;
  // comparing the whole file then shows that no other byte moved.
  masked.replace(8, 8, before.jhr.substr(8, 8));
  masked.replace(kFixed + 52, 4, before.jhr.substr(kFixed + 52, 4));
  EXPECT_EQ(before.jhr, masked);

  EXPECT_EQ(nullptr, a->openMsg(MOPEN_READ, 1));
  EXPECT_EQ(MsgStatus::kNotFound, a->status());
  EXPECT_NE(0, a->killMsg(1));
  EXPECT_EQ(after.jhr, files().jhr);  // a second kill changes nothing
  EXPECT_NE(nullptr, readMessage(*a, 2));
  // The killed message still counts, because its index record remains and the numbers after it do
  // not shift.
  EXPECT_EQ(2u, a->numMsg());
}

// After a pack the first index record may be a higher number than 1.
TEST_F(JamTest, NumbersFromBaseMsgNum) {
  ASSERT_NE(nullptr, open());
  std::string jhr = readFile(base() + ".jhr");
  // BaseMsgNum is changed in the file while no area is open, and the area opened next must pick it
  // up.
  putU32(jhr, 20, 5);
  writeFile(base() + ".jhr", jhr);

  auto a = open(0, MSGAREA_NORMAL);
  ASSERT_NE(nullptr, a) << err_;
  Message first = netmailMessage(), second = netmailMessage();
  first.body = "first\r";
  second.body = "second\r";
  ASSERT_TRUE(addMessage(*a, first));
  // numMsg() gives the highest number, not a count: base 5 with one record ends at 5 + 1 - 1 = 5.
  EXPECT_EQ(5u, a->numMsg());
  ASSERT_TRUE(addMessage(*a, second));
  EXPECT_EQ(6u, a->numMsg());

  BaseFiles f = files();
  std::vector<Placement> at = placementsOf(f);
  ASSERT_EQ(2u, at.size());
  EXPECT_EQ(5u, u32At(f.jhr, at[0].header + 48));
  EXPECT_EQ(6u, u32At(f.jhr, at[1].header + 48));

  // The new area opens while the old one still exists; the assignment then destroys the old one.
  a = open(0, MSGAREA_NORMAL);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(6u, a->numMsg());
  // Three numbers below the base and one past the last message: neither side may be taken for an
  // index position.
  for (uint32_t n : {0u, 1u, 4u, 7u}) {
    EXPECT_EQ(nullptr, a->openMsg(MOPEN_READ, n)) << n;
    EXPECT_EQ(MsgStatus::kNotFound, a->status()) << n;
  }
  auto r = readMessage(*a, 5);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("first\r", r->body);
  EXPECT_EQ(5u, r->header.umsgid);
  r = readMessage(*a, 6);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ("second\r", r->body);
  ASSERT_EQ(0, a->killMsg(6));
  // The kill works in place, so the offsets taken before it still hold.
  EXPECT_EQ(kDeleted, u32At(readFile(base() + ".jhr"), at[1].header + 52) & kDeleted);
  EXPECT_TRUE(damage_.lines.empty());
}

// A walk visits one number per index record from BaseMsgNum, whatever BaseMsgNum says: a high
// base costs no more than a low one, and the last number of all ends the walk.
TEST_F(JamTest, WalkFromBaseMsgNum) {
  // With base 0xffffffff the second record would need number 0x100000000, which does not fit 32
  // bits, so the walk must end after one message instead of wrapping to 0.
  struct Case {
    uint32_t baseMsgNum;
    int messages;
    std::vector<uint32_t> visited;
  } cases[] = {
      {1, 0, {}},
      {1, 2, {1, 2}},
      {0, 1, {1}},  // 0 stands for 1
      {0x100000, 1, {0x100000}},
      {0xf0000000, 0, {}},
      {0xf0000000, 3, {0xf0000000, 0xf0000001, 0xf0000002}},
      {0xffffffff, 2, {0xffffffff}},  // no number past the last
  };
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.baseMsgNum);
    ASSERT_NE(nullptr, open(i));
    // The messages are written while BaseMsgNum is still 1, so their headers keep numbers from 1
    // on. After the change below they must be found under the new numbers, which shows that a
    // message is located by its index position and not by its stored MessageNumber.
    for (int m = 0; m < c.messages; ++m) ASSERT_TRUE(addMessage(*open(i), netmailMessage()));
    std::string jhr = readFile(base(i) + ".jhr");
    putU32(jhr, 20, c.baseMsgNum);
    writeFile(base(i) + ".jhr", jhr);
    auto a = open(i, MSGAREA_NORMAL);
    ASSERT_NE(nullptr, a) << err_;
    EXPECT_EQ(c.visited, walk(*a));
    for (uint32_t n : c.visited) EXPECT_NE(nullptr, readMessage(*a, n)) << n;
  }
}

// Bases written elsewhere may have upper-case extensions; they are read and written as they are.
TEST_F(JamTest, UpperCaseFiles) {
  if (movra_test::onWindows())
    GTEST_SKIP() << "file names that differ in case only name one file here";
  {
    // The block closes the area before its files are renamed.
    auto a = open();
    ASSERT_NE(nullptr, a);
    ASSERT_TRUE(addMessage(*a, netmailMessage()));
  }
  for (const char* ext : {"jhr", "jdt", "jdx", "jlr"}) {
    std::string upper = ext;
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    fs::rename(base() + "." + ext, base() + "." + upper);
  }
  // The first mode needs an existing base. The second may create one, and must find the upper-case
  // files instead of making lower-case ones beside them.
  for (int mode : {MSGAREA_NORMAL, MSGAREA_CRIFNEC}) {
    SCOPED_TRACE(mode);
    auto a = open(0, mode);
    ASSERT_NE(nullptr, a) << err_;
    ASSERT_TRUE(addMessage(*a, netmailMessage()));
    EXPECT_NE(nullptr, readMessage(*a, 1));
  }
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(base()).parent_path())) {
    names.insert(entry.path().filename().string());
  }
  // Comparing the whole directory also catches an extra file.
  EXPECT_EQ((std::set<std::string>{"base.JHR", "base.JDT", "base.JDX", "base.JLR"}), names);
  // One message from before the renaming and one for each mode.
  EXPECT_EQ(3u, files(0, ".JHR", ".JDT", ".JDX").jdx.size() / 8);
}

// Recovery: a base of three messages is truncated or corrupted; the base either fails to open
// with kDamaged, or each message reads exactly as written, fails with kDamaged (and is reported),
// or is gone (kNotFound).
class JamDamageTest : public JamTest {
 protected:
  enum Outcome { kIntact, kBroken, kGone };

  // Runs before each test of this fixture. A fatal failure here keeps the test body from running,
  // so the tests can rely on three messages and their placements.
  void SetUp() override {
    JamTest::SetUp();
    auto a = open();
    ASSERT_NE(nullptr, a);
    // The messages differ in text, length, subject, receiver or kludges, so reading one in place
    // of another shows up in expectOutcomes.
    Message m[3] = {netmailMessage(), netmailMessage(), netmailMessage()};
    m[0].body = "first message\r";
    m[1].header.subj = "second";
    m[1].control += "\x01TZUTC: 0200";
    m[1].body = "second message, somewhat longer\r--- \r";
    m[2].header.to = "All";
    m[2].body = "third\r";
    for (const Message& each : m) ASSERT_TRUE(addMessage(*a, each));
    for (uint32_t n = 1; n <= 3; ++n) {
      auto r = readMessage(*a, n);
      ASSERT_NE(nullptr, r);
      // The reference is what an intact base reads back, not what was handed in: reading rebuilds
      // the addressing kludges of netmail, so the control information may differ from the input.
      written_.push_back(*r);
    }
    intact_ = files();
    at_ = placementsOf(intact_);
    ASSERT_EQ(3u, at_.size());
  }

  // Puts `f` in place of the base and checks every message against `expected`.
  void expectOutcomes(const BaseFiles& f, const std::vector<Outcome>& expected) {
    // Works on base 1, so base 0 keeps the original files.
    put(1, f);
    // Cleared before the open, because the count below also covers what the open reports.
    damage_.lines.clear();
    auto a = open(1, MSGAREA_NORMAL);
    ASSERT_NE(nullptr, a) << err_;
    // Broken and gone messages are counted too, for as long as their index records are there.
    EXPECT_EQ(expected.size(), a->numMsg());
    size_t broken = 0;
    for (uint32_t n = 1; n <= expected.size(); ++n) {
      SCOPED_TRACE(n);
      auto msg = a->openMsg(MOPEN_READ, n);
      switch (expected[n - 1]) {
        case kIntact: {
          ASSERT_NE(nullptr, msg) << a->error();
          Message r;
          msg->read(&r.header, 0, msg->textLength(), &r.body, &r.control);
          EXPECT_EQ(written_[n - 1].body, r.body);
          EXPECT_EQ(written_[n - 1].control, r.control);
          EXPECT_EQ(written_[n - 1].header.subj, r.header.subj);
          EXPECT_EQ(written_[n - 1].header.to, r.header.to);
          break;
        }
        case kBroken:
          EXPECT_EQ(nullptr, msg);
          EXPECT_EQ(MsgStatus::kDamaged, a->status());
          // Each broken message is tried twice, by openMsg and by killMsg.
          ++broken;
          // Nor can it be killed, and trying changes nothing.
          EXPECT_NE(0, a->killMsg(n));
          EXPECT_EQ(MsgStatus::kDamaged, a->status());
          break;
        case kGone:
          EXPECT_EQ(nullptr, msg);
          EXPECT_EQ(MsgStatus::kNotFound, a->status());
          break;
      }
    }
    // Each of the two tries reports one line, so one broken message makes 2. Intact and gone
    // messages add none, and neither does the open.
    EXPECT_EQ(broken * 2, damage_.lines.size());
    // Neither reading nor a refused kill may write to the headers.
    EXPECT_EQ(f.jhr, readFile(base(1) + ".jhr"));
  }

  // For a base that cannot be used at all: no area, kDamaged in status_ and exactly one report, in
  // place of an outcome per message.
  void expectOpenFails(const BaseFiles& f) {
    put(1, f);
    damage_.lines.clear();
    EXPECT_EQ(nullptr, open(1, MSGAREA_NORMAL));
    EXPECT_EQ(MsgStatus::kDamaged, status_);
    EXPECT_EQ(1u, damage_.lines.size());
  }

  std::vector<Message> written_;
  BaseFiles intact_;
  std::vector<Placement> at_;
};

TEST_F(JamDamageTest, TruncatedHeaderFile) {
  // Tries every length, so each field of each header is cut at each of its bytes. Below 1024 the
  // fixed header is incomplete and the open fails; from there on, a message is broken until its
  // last subfield byte is present.
  for (size_t size = 0; size <= intact_.jhr.size(); ++size) {
    SCOPED_TRACE(size);
    BaseFiles f = intact_;
    f.jhr.resize(size);
    if (size < kFixed) {
      expectOpenFails(f);
      continue;
    }
    std::vector<Outcome> expected;
    for (const Placement& p : at_) expected.push_back(size >= p.headerEnd ? kIntact : kBroken);
    expectOutcomes(f, expected);
    // An ASSERT in expectOutcomes returns only from that helper; without this check the loop would
    // go on through the remaining sizes.
    if (HasFatalFailure()) return;
  }
}

TEST_F(JamDamageTest, TruncatedTextFile) {
  std::set<size_t> sizes = {0, 1, intact_.jdt.size()};
  // One byte into each text, one byte short of its end, and exactly its end: the places where an
  // off-by-one would show. The set drops repeated sizes, such as the last textEnd, which is also
  // the file size.
  for (const Placement& p : at_) sizes.insert({p.text + 1, p.textEnd - 1, p.textEnd});
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    BaseFiles f = intact_;
    f.jdt.resize(size);
    std::vector<Outcome> expected;
    for (const Placement& p : at_) expected.push_back(size >= p.textEnd ? kIntact : kBroken);
    expectOutcomes(f, expected);
  }
}

TEST_F(JamDamageTest, TruncatedIndexFile) {
  for (size_t size = 0; size <= intact_.jdx.size(); ++size) {
    SCOPED_TRACE(size);
    BaseFiles f = intact_;
    f.jdx.resize(size);
    // Division drops a partial record: 15 bytes hold one message, 16 hold two. At size 0 the base
    // opens with no messages in this mode, while the creating mode refuses such an index in
    // OpenedForWritingAfterAPowerCut.
    std::vector<Outcome> expected(size / 8, kIntact);
    expectOutcomes(f, expected);
  }
}

TEST_F(JamDamageTest, CorruptedFields) {
  struct Case {
    const char* what;
    // Gets a copy of the files to alter and the placements of the intact base, which tell it where
    // the headers lie.
    std::function<void(BaseFiles&, const std::vector<Placement>&)> corrupt;
    std::vector<Outcome> expected;  // empty: the base does not open
  } cases[] = {
      {"fixed header signature", [](BaseFiles& f, auto&) { f.jhr[1] = 'X'; }, {}},
      {"ActiveMsgs wrong",
       [](BaseFiles& f, auto&) { putU32At(f.jhr, 12, 1000); },
       {kIntact, kIntact, kIntact}},
      {"BaseMsgNum 0",
       [](BaseFiles& f, auto&) { putU32At(f.jhr, 20, 0); },
       {kIntact, kIntact, kIntact}},
      {"garbage CRCs",
       [](BaseFiles& f, auto& at) {
         // The receiver's CRC in the second index record, the MSGIDcrc of its header and the
         // PasswordCRC of the fixed header: a wrong value in these must not keep a message from
         // being read.
         putU32At(f.jdx, 8, 0x000000aa);
         putU32At(f.jhr, at[1].header + 16, 0x97d2d922);
         putU32At(f.jhr, 16, 0xfefefeff);
       },
       {kIntact, kIntact, kIntact}},
      {"header signature",
       [](BaseFiles& f, auto& at) { f.jhr[at[1].header + 2] = 'X'; },
       {kIntact, kBroken, kIntact}},
      {"SubfieldLen huge",
       [](BaseFiles& f, auto& at) { putU32At(f.jhr, at[1].header + 8, 0xffffffff); },
       {kIntact, kBroken, kIntact}},
      {"SubfieldLen past the end of the file",
       [](BaseFiles& f, auto& at) {
         // The last header ends the file, so a single byte more already runs past it.
         putU32At(f.jhr, at[2].header + 8, u32At(f.jhr, at[2].header + 8) + 1);
       },
       {kIntact, kIntact, kBroken}},
      {"SubfieldLen into the next header",
       [](BaseFiles& f, auto& at) {
         // The range still lies inside the file, so its size alone reveals nothing. The 8 extra
         // bytes are the next header's signature and revision; decoded as a subfield, their length
         // word is not zero and no byte is left for its data.
         putU32At(f.jhr, at[0].header + 8, u32At(f.jhr, at[0].header + 8) + 8);
       },
       {kBroken, kIntact, kIntact}},
      {"SubfieldLen cuts a subfield",
       [](BaseFiles& f, auto& at) {
         // The range now ends three bytes early, so the last subfield no longer fits in it.
         putU32At(f.jhr, at[0].header + 8, u32At(f.jhr, at[0].header + 8) - 3);
       },
       {kBroken, kIntact, kIntact}},
      {"datlen huge",
       [](BaseFiles& f, auto& at) { putU32At(f.jhr, at[1].header + kMsgHeader + 4, 0xfffffff0); },
       {kIntact, kBroken, kIntact}},
      {"datlen past SubfieldLen",
       [](BaseFiles& f, auto& at) {
         // The first subfield's length word, after the two 16-bit id halves. Adding the whole
         // SubfieldLen takes it past the end, whatever the subfields hold.
         size_t datlen = at[0].header + kMsgHeader + 4;
         putU32At(f.jhr, datlen, u32At(f.jhr, datlen) + u32At(f.jhr, at[0].header + 8));
       },
       {kBroken, kIntact, kIntact}},
      {"Offset past the end of the .jdt",
       [](BaseFiles& f, auto& at) {
         putU32At(f.jhr, at[2].header + 60, static_cast<uint32_t>(f.jdt.size() + 1));
       },
       {kIntact, kIntact, kBroken}},
      {"TxtLen past the end of the .jdt",
       [](BaseFiles& f, auto& at) {
         putU32At(f.jhr, at[0].header + 64, static_cast<uint32_t>(f.jdt.size() + 1));
       },
       {kBroken, kIntact, kIntact}},
      {"Offset + TxtLen beyond 32 bits",
       [](BaseFiles& f, auto& at) {
         // 0xfffffff0 + 0x20 is 0x100000010. Added in 32 bits it would wrap to 0x10, a position
         // inside the .jdt, and the bad range would pass a check against the file size.
         putU32At(f.jhr, at[1].header + 60, 0xfffffff0);
         putU32At(f.jhr, at[1].header + 64, 0x20);
       },
       {kIntact, kBroken, kIntact}},
      {"TxtLen huge",
       [](BaseFiles& f, auto& at) { putU32At(f.jhr, at[1].header + 64, 0xffffffff); },
       {kIntact, kBroken, kIntact}},
      {".jdx offset past the end",
       [](BaseFiles& f, auto&) { putU32At(f.jdx, 12, static_cast<uint32_t>(f.jhr.size())); },
       {kIntact, kBroken, kIntact}},
      {".jdx offset into the last 75 bytes",
       [](BaseFiles& f, auto&) {
         // Leaves 75 bytes after the offset, one fewer than a message header needs.
         putU32At(f.jdx, 20, static_cast<uint32_t>(f.jhr.size() - kMsgHeader + 1));
       },
       {kIntact, kIntact, kBroken}},
      {".jdx offset in the fixed header",
       [](BaseFiles& f, auto&) { putU32At(f.jdx, 4, 0); },
       {kBroken, kIntact, kIntact}},
      {".jdx offset inside a header",
       [](BaseFiles& f, auto& at) { putU32At(f.jdx, 12, static_cast<uint32_t>(at[1].header + 4)); },
       {kIntact, kBroken, kIntact}},
      {".jdx offset 0xFFFFFFFF",
       [](BaseFiles& f, auto&) { putU32At(f.jdx, 12, kNone); },
       {kIntact, kGone, kIntact}},
      {".jdx record 0xFFFFFFFF",
       [](BaseFiles& f, auto&) { f.jdx.replace(8, 8, std::string(8, '\xff')); },
       {kIntact, kGone, kIntact}},
      {"MSG_DELETED",
       [](BaseFiles& f, auto& at) {
         // The other attribute bits stay. A deleted message is gone, not damaged, so nothing may
         // be reported for it.
         putU32At(f.jhr, at[2].header + 52, u32At(f.jhr, at[2].header + 52) | kDeleted);
       },
       {kIntact, kIntact, kGone}},
      {".jdx partial last record",
       [](BaseFiles& f, auto&) { f.jdx.resize(f.jdx.size() - 1); },
       {kIntact, kIntact}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaseFiles f = intact_;
    c.corrupt(f, at_);
    // A putU32At outside the file fails inside the lambda; going on would test files that were not
    // altered as planned.
    if (HasFatalFailure()) return;
    if (c.expected.empty()) {
      expectOpenFails(f);
    } else {
      expectOutcomes(f, c.expected);
    }
  }
}

// What a power cut leaves of a base, opened for writing: a base that held nothing (every file
// empty or NUL bytes) is made new and takes messages; one that may hold messages is reported
// and left as it is.
TEST_F(JamDamageTest, OpenedForWritingAfterAPowerCut) {
  // `reported` is the expected message without the base path, which is put in front when it is
  // compared. `rebuilt` tells whether the open must succeed with an empty base or fail and leave
  // the files alone.
  struct Case {
    const char* name;
    BaseFiles files;
    bool rebuilt;
    std::string reported;
  } cases[] = {
      {"every file empty",
       {"", "", ""},
       true,
       ".jhr: no JAM header, and no message in the base: made new"},
      {"every file NUL bytes",
       {std::string(kFixed + kMsgHeader, '\0'), std::string(40, '\0'), std::string(8, '\0')},
       true,
       ".jhr: no JAM header, and no message in the base: made new"},
      {"texts without the header",
       {"", intact_.jdt, ""},
       false,
       ".jhr: no JAM header; the base may hold messages and is left as it is"},
      {"the fixed header lost, the messages there",
       {std::string(kFixed, '\0') + intact_.jhr.substr(kFixed), intact_.jdt, intact_.jdx},
       false,
       ".jhr: no JAM header; the base may hold messages and is left as it is"},
      {"headers without the index",
       {intact_.jhr, intact_.jdt, ""},
       false,
       ".jdx: empty, yet " + base(1) + ".jhr holds message headers; the base is left as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(1, c.files);
    damage_.lines.clear();
    auto a = open(1);
    // One report is due in either case: making a base new is not silent.
    EXPECT_EQ(std::vector<std::string>{base(1) + c.reported}, damage_.lines);
    if (!c.rebuilt) {
      EXPECT_EQ(nullptr, a);
      EXPECT_EQ(MsgStatus::kDamaged, status_);
      // The caller's error text is the same line that went to the reporter.
      EXPECT_EQ(base(1) + c.reported, err_);
      EXPECT_EQ(c.files.jhr, readFile(base(1) + ".jhr"));
      EXPECT_EQ(c.files.jdt, readFile(base(1) + ".jdt"));
      EXPECT_EQ(c.files.jdx, readFile(base(1) + ".jdx"));
      continue;
    }
    ASSERT_NE(nullptr, a) << err_;
    EXPECT_EQ(0u, a->numMsg());
    // The base must be usable at once, without being opened again.
    ASSERT_TRUE(addMessage(*a, written_[0]));
    auto r = readMessage(*a, 1);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(written_[0].body, r->body);
    // The fixed header and the one message: nothing of before is left.
    EXPECT_EQ(kFixed + kMsgHeader,
              files(1).jhr.size() - encodedSize(subfieldsAt(files(1).jhr, kFixed)));
  }
  // Only a writer makes a base new.
  put(1, {"", "", ""});
  EXPECT_EQ(nullptr, open(1, MSGAREA_NORMAL));
  EXPECT_EQ(MsgStatus::kDamaged, status_);
  // The refused open must not have written a fixed header either.
  EXPECT_EQ("", readFile(base(1) + ".jhr"));
}

// A base with damaged messages still takes new ones, and they read back.
TEST_F(JamDamageTest, AppendAfterDamage) {
  BaseFiles f = intact_;
  f.jhr[at_[1].header] = 'X';
  // The third text lacks its last byte, so the end recorded in its header is one past the real end
  // of the file. A writer that placed the new text by that header, not by the file size, would
  // store a wrong Offset, and the new body would not read back.
  f.jdt.resize(at_[2].textEnd - 1);
  put(1, f);
  auto a = open(1, MSGAREA_NORMAL);
  ASSERT_NE(nullptr, a);
  Message m = netmailMessage();
  m.body = "after the damage\r";
  ASSERT_TRUE(addMessage(*a, m));
  // The two broken messages keep their index records, so the new one becomes number 4.
  EXPECT_EQ(4u, a->numMsg());
  auto r = readMessage(*a, 4);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(m.body, r->body);
  EXPECT_NE(nullptr, readMessage(*a, 1));
}

}  // namespace
}  // namespace msgbase
