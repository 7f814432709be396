// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// JAM bases we write, read by another JAM implementation: the npm package fidonet-jam, through
// interop-jam.js. Unlike crashmail it reads the header numbers and subfield IDs right, so the
// whole message is checked: names, subject, addresses, MSGID and the other kludges, attribute,
// date and text. It shows no FLAGS subfield, and of several SEEN-BY or PATH subfields only the
// last, so the messages here have one of each and no FLAGS.
#include <gtest/gtest.h>
#include <time.h>

#include <ostream>

#include "messages.h"
#include "msgbase/api.h"
#include "peers.h"
#include "test_support.h"

namespace msgbase {
namespace {

using movra_interop::interopFile;
using movra_interop::JsonObject;
using movra_interop::JsonValue;
using movra_interop::Message;
using movra_interop::message;
using movra_interop::runProgram;
using movra_interop::RunResult;

enum : uint32_t {
  JAM_LOCAL = 0x00000001,
  JAM_PRIVATE = 0x00000004,
  JAM_READ = 0x00000008,
  JAM_CRASH = 0x00000100,
  JAM_TYPEECHO = 0x01000000,
  JAM_TYPENET = 0x02000000,
  JAM_DELETED = 0x80000000,
};

// Seconds of a "DD Mon YY  HH:MM:SS" text taken as UTC, as JAM stores local times.
uint32_t stampOf(const char* date) {
  std::tm t{};
  const char* end = strptime(date, "%d %b %y %H:%M:%S", &t);
  EXPECT_TRUE(end && !*end) << date;
  return static_cast<uint32_t>(timegm(&t));
}

// A message as fidonet-jam reads it; a field it did not find is empty.
struct Reading {
  std::string from{}, to{}, subj{}, origAddr{}, toAddr{}, msgid{}, replyid{}, pid{}, timezone{},
      seenby{}, path{};
  std::vector<std::string> kludges{};
  uint32_t attribute = 0;
  uint32_t dateWritten = 0;
  std::string text{};  // with LF line ends: the reader turns CR into LF
  bool operator==(const Reading&) const = default;
};

// One line per field, line ends in the text shown as \n.
void PrintTo(const Reading& r, std::ostream* os) {
  auto field = [os](const char* name, const std::string& value) {
    if (value.empty()) return;
    *os << "\n  " << name << ": \"";
    for (char c : value) {
      if (c == '\n') {
        *os << "\\n";
      } else if (c == '\r') {
        *os << "\\r";
      } else {
        *os << c;
      }
    }
    *os << '"';
  };
  field("from", r.from);
  field("to", r.to);
  field("subj", r.subj);
  field("origAddr", r.origAddr);
  field("toAddr", r.toAddr);
  field("msgid", r.msgid);
  field("replyid", r.replyid);
  field("pid", r.pid);
  field("timezone", r.timezone);
  field("seenby", r.seenby);
  field("path", r.path);
  *os << "\n  kludges: " << ::testing::PrintToString(r.kludges);
  *os << "\n  attribute: 0x" << std::hex << r.attribute << std::dec;
  *os << "\n  dateWritten: " << r.dateWritten;
  field("text", r.text);
  *os << "\n";
}

Reading readingOf(const JsonObject& o) {
  auto text = [&o](const char* key) {
    auto it = o.find(key);
    return it == o.end() || it->second.kind != JsonValue::kString ? std::string() : it->second.text;
  };
  auto number = [&o](const char* key) {
    auto it = o.find(key);
    return it == o.end() ? 0u : static_cast<uint32_t>(std::stoul(it->second.text));
  };
  Reading r{.from = text("from"),
            .to = text("to"),
            .subj = text("subj"),
            .origAddr = text("origAddr"),
            .toAddr = text("toAddr"),
            .msgid = text("msgid"),
            .replyid = text("replyid"),
            .pid = text("pid"),
            .timezone = text("timezone"),
            .seenby = text("seenby"),
            .path = text("path"),
            .attribute = number("attribute"),
            .dateWritten = number("dateWritten"),
            .text = text("text")};
  if (auto it = o.find("kludges"); it != o.end()) {
    for (const JsonValue& k : it->second.items) r.kludges.push_back(k.text);
  }
  return r;
}

class JamReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MsgOpenApi({0, 2});
    if (std::string why = movra_interop::jamReaderMissing(); !why.empty()) {
      GTEST_SKIP() << "fidonet-jam: " << why;
    }
  }

  std::unique_ptr<MsgArea> open(bool echo) {
    std::string err;
    auto area = MsgOpenArea(path(), MSGAREA_CRIFNEC, MSGTYPE_JAM | (echo ? MSGTYPE_ECHO : 0),
                            nullptr, nullptr, &err);
    EXPECT_NE(nullptr, area) << err;
    return area;
  }

  static void add(MsgArea& area, const Message& m) {
    ASSERT_TRUE(movra_interop::addMessage(area, m)) << area.error();
  }

  // Every message of the base, in .jdx order, as fidonet-jam reads it.
  std::vector<Reading> jamReader() {
    RunResult r = runProgram({"node", interopFile("interop-jam.js"), path()},
                             {"NODE_PATH=" + movra_interop::nodeModulesDir()});
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ("", r.err);
    std::vector<std::string> lines = movra_test::splitLines(r.out);
    std::vector<Reading> readings;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i + 1 == lines.size()) {
        EXPECT_EQ(std::to_string(readings.size()) + " messages", lines[i]);
        break;
      }
      auto object = movra_interop::parseJsonObject(lines[i]);
      EXPECT_TRUE(object) << "not a JSON object: " << lines[i];
      if (object) readings.push_back(readingOf(*object));
    }
    return readings;
  }

  std::string path() const { return dir_.file("base"); }

  movra_test::ScopedTempDir dir_;
};

constexpr char kDate[] = "22 Dec 26  01:54:35";

TEST_F(JamReaderTest, Netmail) {
  auto area = open(false);
  ASSERT_NE(nullptr, area);
  add(*area, message("Jane Sysop", "John Doe", "secret", {2, 5020, 1, 5}, {1, 2, 3, 4},
                     MSGPRIVATE | MSGLOCAL | MSGCRASH, kDate,
                     "\x01MSGID: 2:5020/1.5 1a2b3c4d\x01REPLY: 1:2/3.4 5e6f7a8b\x01PID: Movra "
                     "1.0.0\x01TZUTC: 0100\x01"
                     "CHRS: LATIN-1 2",
                     "Hello world\rsecond line\r\x01Via 2:5020/1 @20261222.015435 Movra 1.0.0\r"));
  // One zone, no points: the addresses have no ".0".
  add(*area, message("Movra", "Filefix", "password", {2, 5020, 1, 0}, {2, 5020, 2, 0}, MSGLOCAL,
                     kDate, "\x01MSGID: 2:5020/1 00000002", "+NODELIST\r"));
  area.reset();

  EXPECT_EQ((std::vector<Reading>{
                {.from = "Jane Sysop",
                 .to = "John Doe",
                 .subj = "secret",
                 .origAddr = "2:5020/1.5",
                 .toAddr = "1:2/3.4",
                 .msgid = "2:5020/1.5 1a2b3c4d",
                 .replyid = "1:2/3.4 5e6f7a8b",
                 .pid = "Movra 1.0.0",
                 .timezone = "0100",
                 .kludges = {"CHRS: LATIN-1 2", "Via 2:5020/1 @20261222.015435 Movra 1.0.0"},
                 .attribute = JAM_TYPENET | JAM_PRIVATE | JAM_LOCAL | JAM_CRASH,
                 .dateWritten = stampOf(kDate),
                 .text = "Hello world\nsecond line\n"},
                {.from = "Movra",
                 .to = "Filefix",
                 .subj = "password",
                 .origAddr = "2:5020/1",
                 .toAddr = "2:5020/2",
                 .msgid = "2:5020/1 00000002",
                 .attribute = JAM_TYPENET | JAM_LOCAL,
                 .dateWritten = stampOf(kDate),
                 .text = "+NODELIST\n"},
            }),
            jamReader());
}

TEST_F(JamReaderTest, Echomail) {
  auto area = open(true);
  ASSERT_NE(nullptr, area);
  add(*area, message("Movra", "All", "New files", {2, 5020, 1, 0}, {}, MSGLOCAL, kDate,
                     "\x01MSGID: 2:5020/1 00000001\x01PID: Movra 1.0.0\x01TZUTC: 0300",
                     "Hello\rSecond line\r--- Movra 1.0.0\r * Origin: Movra test node (2:5020/1)\r"
                     "SEEN-BY: 5020/1 2\r\x01PATH: 5020/1\r"));
  // Eight-bit names and text in CP866, which the reader decodes as CHRS says: "Петр",
  // "Файлы", "Привет".
  add(*area, message("\x8f\xa5\xe2\xe0", "All", "\x94\xa0\xa9\xab\xeb", {2, 5020, 1, 0}, {},
                     MSGLOCAL, kDate,
                     "\x01MSGID: 2:5020/1 00000002\x01"
                     "CHRS: CP866 2",
                     "\x8f\xe0\xa8\xa2\xa5\xe2\r--- \r * Origin: o (2:5020/1)\r"));
  area.reset();

  // The tear and origin line are text; SEEN-BY and PATH are fields of their own.
  EXPECT_EQ((std::vector<Reading>{
                {.from = "Movra",
                 .to = "All",
                 .subj = "New files",
                 .origAddr = "2:5020/1",
                 .msgid = "2:5020/1 00000001",
                 .pid = "Movra 1.0.0",
                 .timezone = "0300",
                 .seenby = "5020/1 2",
                 .path = "5020/1",
                 .attribute = JAM_TYPEECHO | JAM_LOCAL,
                 .dateWritten = stampOf(kDate),
                 .text = "Hello\nSecond line\n--- Movra 1.0.0\n * Origin: Movra test node "
                         "(2:5020/1)\n"},
                {.from = "Петр",
                 .to = "All",
                 .subj = "Файлы",
                 .origAddr = "2:5020/1",
                 .msgid = "2:5020/1 00000002",
                 .kludges = {"CHRS: CP866 2"},
                 .attribute = JAM_TYPEECHO | JAM_LOCAL,
                 .dateWritten = stampOf(kDate),
                 .text = "Привет\n--- \n * Origin: o (2:5020/1)\n"},
            }),
            jamReader());
}

// A killed message keeps its .jdx record and gets the deleted bit; a rewritten header keeps the
// kludges and the text, whether it is rewritten in place or, grown, moved to the end.
TEST_F(JamReaderTest, KilledAndRewritten) {
  auto area = open(true);
  ASSERT_NE(nullptr, area);
  for (const char* subject : {"one", "two", "three"}) {
    add(*area, message("Movra", "All", subject, {2, 5020, 1, 0}, {}, MSGLOCAL, kDate,
                       "\x01MSGID: 2:5020/1 00000001\x01PID: Movra 1.0.0",
                       "Hello\r--- \r * Origin: o (2:5020/1)\r"));
  }
  ASSERT_EQ(0, area->killMsg(1));
  for (uint32_t number : {2u, 3u}) {
    auto msg = area->openMsg(MOPEN_RW, number);
    ASSERT_NE(nullptr, msg);
    XMSG h;
    ASSERT_GE(msg->read(&h, 0, 0, nullptr, nullptr), 0);
    h.attr |= MSGREAD;
    if (number == 2) h.subj = "two, with a longer subject";
    ASSERT_EQ(0, msg->write(false, &h, {}, 0, {}));
  }
  area.reset();

  auto reading = [](const char* subject, uint32_t attribute) {
    return Reading{.from = "Movra",
                   .to = "All",
                   .subj = subject,
                   .origAddr = "2:5020/1",
                   .msgid = "2:5020/1 00000001",
                   .pid = "Movra 1.0.0",
                   .attribute = attribute,
                   .dateWritten = stampOf(kDate),
                   .text = "Hello\n--- \n * Origin: o (2:5020/1)\n"};
  };

  EXPECT_EQ((std::vector<Reading>{
                reading("one", JAM_TYPEECHO | JAM_LOCAL | JAM_DELETED),
                reading("two, with a longer subject", JAM_TYPEECHO | JAM_LOCAL | JAM_READ),
                reading("three", JAM_TYPEECHO | JAM_LOCAL | JAM_READ),
            }),
            jamReader());
}

}  // namespace
}  // namespace msgbase
