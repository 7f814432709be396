// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Interop with crashmail, a tosser with its own *.MSG and JAM code: it reads the areas we write,
// we read the messages it tosses, and both write into one area in turn.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "messages.h"
#include "msgbase/api.h"
#include "msgbase/control.h"
#include "peers.h"
#include "test_support.h"

namespace msgbase {
namespace {

using movra_interop::CrashmailMessage;
using movra_interop::crashmailMissing;
using movra_interop::interopFile;
using movra_interop::Message;
using movra_interop::message;
using movra_interop::parseCrashmailList;
using movra_interop::runProgram;
using movra_interop::RunResult;
using movra_test::ScopedTempDir;

bool isEcho(int type) {
  return (type & MSGTYPE_ECHO) != 0;
}
const char* formatWord(int type) {
  return (type & MSGTYPE_JAM) ? "jam" : "msg";
}
const char* kindWord(int type) {
  return isEcho(type) ? "echo" : "netmail";
}

std::vector<std::string> items(const std::string& control) {
  std::vector<std::string> result;
  for (std::string_view item : controlItems(control)) result.emplace_back(item);
  return result;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class CrashmailTest {
 protected:
  void skipWithoutCrashmail() {
    if (std::string why = crashmailMissing(); !why.empty()) GTEST_SKIP() << "crashmail: " << why;
  }

  std::unique_ptr<MsgArea> open(const std::string& path, int type) {
    std::string err;
    auto area = MsgOpenArea(path, MSGAREA_CRIFNEC, type, &reporter_, nullptr, &err);
    EXPECT_NE(nullptr, area) << err;
    return area;
  }

  // crashmail's reading of the area; the Via line it adds to each netmail it sends is dropped.
  std::vector<CrashmailMessage> crashmailList(const std::string& path, int type) {
    RunResult r = runProgram({"bash", interopFile("interop-crashmail.sh"), "list", formatWord(type),
                              kindWord(type), path});
    EXPECT_EQ(0, r.exitCode) << r.err;
    // It warns about a 1.msg, upper-case names, and JAM fields it would misread.
    EXPECT_EQ("", r.err) << "crashmail did not read the area cleanly";
    std::string error;
    auto listed = parseCrashmailList(r.out, &error);
    EXPECT_TRUE(listed) << error << "\n" << r.out;
    if (!listed) return {};
    for (CrashmailMessage& m : *listed) {
      std::erase_if(m.kludges, [](const std::string& k) { return k.rfind("Via ", 0) == 0; });
    }
    return *listed;
  }

  // Has crashmail toss one message into the area; `text` becomes the packet's message text.
  void crashmailWrite(const std::string& path, int type, std::vector<std::string> keywords,
                      const std::string& text) {
    std::string textFile = dir_.file("packet-text");
    movra_test::writeFile(textFile, text);
    std::vector<std::string> argv = {"bash",         interopFile("interop-crashmail.sh"),
                                     "write",        formatWord(type),
                                     kindWord(type), path,
                                     "TEXT",         textFile};
    argv.insert(argv.end(), keywords.begin(), keywords.end());
    RunResult r = runProgram(argv);
    ASSERT_EQ(0, r.exitCode) << r.out << r.err;
  }

  static void collect(void* self, const std::string& what) {
    static_cast<std::vector<std::string>*>(self)->push_back(what);
  }

  ScopedTempDir dir_;
  std::vector<std::string> damage_;
  Reporter reporter_{collect, &damage_};
};

// ---------------------------------------------------------------------------------------------
// We write, crashmail reads.

constexpr char kDate[] = "22 Dec 26  01:54:35";
// crashmail takes each byte of a JAM number as a signed char; this date's stamp, 0x6b291000, has
// no byte of 0x80 or more below the top one, so it reads right.
constexpr char kJamSafeDate[] = "21 Dec 26  11:39:44";

// Eight-bit text as Russian systems write it (CP866): "Петр", "Файлы", "Привет".
constexpr char kCp866Name[] = "\x8f\xa5\xe2\xe0";
constexpr char kCp866Subject[] = "\x94\xa0\xa9\xab\xeb";
constexpr char kCp866Text[] = "\x8f\xe0\xa8\xa2\xa5\xe2";

// The listing shows each byte as the Latin-1 character of its value, in UTF-8.
std::string latin1(std::string_view bytes) {
  std::string utf8;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8.push_back(c);
    } else {
      utf8.push_back(static_cast<char>(0xc0 | (b >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (b & 0x3f)));
    }
  }
  return utf8;
}

struct OurArea {
  const char* name;
  int type;
  std::vector<Message> written;
  std::vector<CrashmailMessage> read;  // what crashmail exports, in its order
};
void PrintTo(const OurArea& a, std::ostream* os) {
  *os << a.name;
}

std::vector<OurArea> ourAreas() {
  return {
      {"MsgNetmail",
       MSGTYPE_SDM,
       {message("Jane Sysop", "John Doe", "secret", {2, 5020, 1, 5}, {1, 2, 3, 4},
                MSGPRIVATE | MSGLOCAL, kDate,
                "\x01MSGID: 2:5020/1.5 1a2b3c4d\x01PID: Movra 1.0.0\x01TZUTC: 0100",
                "Hello world\rsecond line\r"),
        message("Movra", "Filefix", "password", {2, 5020, 1, 0}, {2, 5020, 2, 0}, MSGLOCAL, kDate,
                "\x01MSGID: 2:5020/1 00000002", "+NODELIST\r"),
        // Sent already: crashmail sends only local messages without Sent, so it stays.
        message("Movra", "Areafix", "sent", {2, 5020, 1, 0}, {2, 5020, 2, 0}, MSGLOCAL | MSGSENT,
                kDate, "", "%LIST\r")},
       // The packed attribute keeps Private and drops Local.
       {{.from = "Jane Sysop",
         .to = "John Doe",
         .subject = "secret",
         .date = kDate,
         .attr = "0x0001",
         .origAddr = "2:5020/1.5",
         .destAddr = "1:2/3.4",
         .kludges = {"INTL 1:2/3 2:5020/1", "FMPT 5", "TOPT 4", "MSGID: 2:5020/1.5 1a2b3c4d",
                     "PID: Movra 1.0.0", "TZUTC: 0100"},
         .text = {"Hello world", "second line"}},
        {.from = "Movra",
         .to = "Filefix",
         .subject = "password",
         .date = kDate,
         .attr = "0x0000",
         .origAddr = "2:5020/1.0",
         .destAddr = "2:5020/2.0",
         .kludges = {"INTL 2:5020/2 2:5020/1", "MSGID: 2:5020/1 00000002"},
         .text = {"+NODELIST"}}}},
      {"MsgEchomail",
       MSGTYPE_SDM | MSGTYPE_ECHO,
       {message("Movra", "All", "New files", {2, 5020, 1, 0}, {}, MSGLOCAL, kDate,
                "\x01MSGID: 2:5020/1 00000001\x01PID: Movra 1.0.0\x01TZUTC: 0300",
                "Hello\rSecond line\r--- Movra 1.0.0\r * Origin: Movra test node (2:5020/1)\r"
                "SEEN-BY: 5020/1 2\r\x01PATH: 5020/1\r"),
        message("John Doe", "Movra", "Re: New files", {2, 5020, 1, 0}, {}, MSGLOCAL, kDate,
                "\x01MSGID: 2:5020/1 00000002\x01REPLY: 2:5020/1 00000001", "Thanks\r"),
        message(kCp866Name, "All", kCp866Subject, {2, 5020, 1, 0}, {}, MSGLOCAL, kDate,
                "\x01MSGID: 2:5020/1 00000003\x01"
                "CHRS: CP866 2",
                std::string(kCp866Text).append("\r"))},
       // The rescan adds crashmail's own system (200/1) and link (200/2) to SEEN-BY and PATH.
       {{.from = "Movra",
         .to = "All",
         .subject = "New files",
         .date = kDate,
         .attr = "0x0000",
         .area = "TESTAREA",
         .kludges = {"MSGID: 2:5020/1 00000001", "PID: Movra 1.0.0", "TZUTC: 0300",
                     "PATH: 5020/1 200/1"},
         .text = {"Hello", "Second line", "--- Movra 1.0.0",
                  " * Origin: Movra test node (2:5020/1)", "SEEN-BY: 200/1 2 5020/1 2"}},
        {.from = "John Doe",
         .to = "Movra",
         .subject = "Re: New files",
         .date = kDate,
         .attr = "0x0000",
         .area = "TESTAREA",
         .kludges = {"MSGID: 2:5020/1 00000002", "REPLY: 2:5020/1 00000001", "PATH: 200/1"},
         .text = {"Thanks", "SEEN-BY: 200/1 2"}},
        {.from = latin1(kCp866Name),
         .to = "All",
         .subject = latin1(kCp866Subject),
         .date = kDate,
         .attr = "0x0000",
         .area = "TESTAREA",
         .kludges = {"MSGID: 2:5020/1 00000003", "CHRS: CP866 2", "PATH: 200/1"},
         .text = {latin1(kCp866Text), "SEEN-BY: 200/1 2"}}}},
      // crashmail misreads JAM headers with numbers that have a byte of 0x80 or more below the
      // top byte, and drops every subfield of ID 2000 and up (TZUTC, SEEN-BY, PATH): one
      // message per base, small, with MSGID and PID only.
      {"JamNetmail",
       MSGTYPE_JAM,
       {message("Jane", "John", "secret", {2, 5020, 1, 5}, {1, 2, 3, 4}, MSGPRIVATE | MSGLOCAL,
                kJamSafeDate, "\x01MSGID: 2:5020/1.5 1\x01PID: Mv 1", "Hi\rthere\r")},
       // It makes the addressing kludges from the address subfields.
       {{.from = "Jane",
         .to = "John",
         .subject = "secret",
         .date = kJamSafeDate,
         .attr = "0x0001",
         .origAddr = "2:5020/1.5",
         .destAddr = "1:2/3.4",
         .kludges = {"MSGID: 2:5020/1.5 1", "PID: Mv 1", "INTL 1:2/3 2:5020/1", "FMPT 5", "TOPT 4"},
         .text = {"Hi", "there"}}}},
      {"JamEchomail",
       MSGTYPE_JAM | MSGTYPE_ECHO,
       {message("Jane", "All", "news", {2, 5020, 1, 0}, {}, MSGLOCAL, kJamSafeDate,
                "\x01MSGID: 2:5020/1 2\x01PID: Mv 1", "Hi\r--- \r * Origin: o (2:5020/1)\r")},
       {{.from = "Jane",
         .to = "All",
         .subject = "news",
         .date = kJamSafeDate,
         .attr = "0x0000",
         .area = "TESTAREA",
         .kludges = {"MSGID: 2:5020/1 2", "PID: Mv 1", "PATH: 200/1"},
         .text = {"Hi", "--- ", " * Origin: o (2:5020/1)", "SEEN-BY: 200/1 2"}}}},
  };
}

class CrashmailReadsOurs : public CrashmailTest, public ::testing::TestWithParam<OurArea> {
 protected:
  void SetUp() override {
    MsgOpenApi({0, 2});
    skipWithoutCrashmail();
  }
};

TEST_P(CrashmailReadsOurs, SameMessages) {
  const OurArea& c = GetParam();
  std::string path = dir_.file("area");
  auto area = open(path, c.type);
  ASSERT_NE(nullptr, area);
  for (const Message& m : c.written)
    ASSERT_TRUE(movra_interop::addMessage(*area, m)) << area->error();
  area.reset();
  EXPECT_EQ(c.read, crashmailList(path, c.type));
}

INSTANTIATE_TEST_SUITE_P(Areas, CrashmailReadsOurs, ::testing::ValuesIn(ourAreas()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// crashmail writes, we read. The same cases for both backends.

struct Backend {
  const char* name;
  int type;
};
void PrintTo(const Backend& b, std::ostream* os) {
  *os << b.name;
}

struct Kind {
  const char* name;
  bool echo;
  std::vector<std::string> keywords;  // crashwrite's, besides TEXT
  Message read;                       // what we read; ftscDate is checked apart
};
void PrintTo(const Kind& k, std::ostream* os) {
  *os << k.name;
}

// The packet text: kludges first, as a tosser gets them.
constexpr char kPacketText[] =
    "\x01MSGID: 2:5020/1.5 12345678\r\x01TZUTC: 0100\r\x01PID: Other 2\rHello world\rsecond line\r";

std::vector<Kind> kinds() {
  return {
      {"Netmail",
       false,
       {"FROMNAME", "Jane Sysop", "FROMADDR", "2:5020/1.5", "TONAME", "John Doe", "TOADDR",
        "1:2/3.4", "SUBJECT", "secret", "NOMSGID"},
       // crashmail keeps Private and adds Sent to what it tosses.
       message("Jane Sysop", "John Doe", "secret", {2, 5020, 1, 5}, {1, 2, 3, 4},
               MSGPRIVATE | MSGSENT, "",
               "\x01INTL 1:2/3 2:5020/1\x01"
               "FMPT 5\x01TOPT 4\x01MSGID: 2:5020/1.5 12345678\x01TZUTC: 0100\x01PID: Other 2",
               "Hello world\rsecond line\r")},
      {"Echomail",
       true,
       {"FROMNAME", "Jane Sysop", "FROMADDR", "2:5020/1.5", "TONAME", "All", "SUBJECT", "New files",
        "ORIGIN", "Our BBS", "NOMSGID"},
       // crashwrite adds the tear and origin line, crashmail its PATH.
       message("Jane Sysop", "All", "New files", {2, 5020, 1, 5}, {}, MSGSENT, "",
               "\x01MSGID: 2:5020/1.5 12345678\x01TZUTC: 0100\x01PID: Other 2",
               "Hello world\rsecond line\r--- CrashWrite II/Linux 1.7\r"
               " * Origin: Our BBS (2:5020/1.5)\r\x01PATH: 200/1\r")},
  };
}

// Seconds between the date text and the local time now, or a huge number when it is no date.
double secondsFromNow(const std::string& date) {
  std::tm parsed{};
  const char* end = strptime(date.c_str(), "%d %b %y %H:%M:%S", &parsed);
  if (!end || *end) return 1e9;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::abs(std::difftime(timegm(&parsed), timegm(&local)));
}

class WeReadCrashmails : public CrashmailTest,
                         public ::testing::TestWithParam<std::tuple<Backend, Kind>> {
 protected:
  void SetUp() override {
    MsgOpenApi({0, 2});
    skipWithoutCrashmail();
  }
  int type() const {
    return std::get<0>(GetParam()).type | (std::get<1>(GetParam()).echo ? MSGTYPE_ECHO : 0);
  }
};

TEST_P(WeReadCrashmails, SameMessage) {
  const Kind& kind = std::get<1>(GetParam());
  std::string path = dir_.file("area");
  crashmailWrite(path, type(), kind.keywords, kPacketText);
  if (HasFatalFailure()) return;

  auto area = open(path, type());
  ASSERT_NE(nullptr, area);
  std::vector<Message> all = movra_interop::readAll(*area);
  ASSERT_EQ(1u, all.size());
  const Message& m = all[0];
  const Message& want = kind.read;
  EXPECT_EQ(want.header.from, m.header.from);
  EXPECT_EQ(want.header.to, m.header.to);
  EXPECT_EQ(want.header.subj, m.header.subj);
  EXPECT_EQ(want.header.orig, m.header.orig);
  if (!kind.echo) {
    EXPECT_EQ(want.header.dest, m.header.dest);
  }
  EXPECT_EQ(want.header.attr, m.header.attr & 0xffff);
  // crashwrite dates the packet now, in local time.
  EXPECT_LT(secondsFromNow(m.header.ftscDate), 600) << m.header.ftscDate;
  // JAM keeps the kludges as subfields in an order of its own.
  EXPECT_EQ(sorted(items(want.control)), sorted(items(m.control)));
  EXPECT_EQ(want.body, m.body);
  // crashmail's JAM CRCs are wrong; that is no damage.
  EXPECT_EQ(std::vector<std::string>{}, damage_);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, WeReadCrashmails,
    ::testing::Combine(::testing::Values(Backend{"Msg", MSGTYPE_SDM}, Backend{"Jam", MSGTYPE_JAM}),
                       ::testing::ValuesIn(kinds())),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name).append(std::get<1>(info.param).name);
    });

// ---------------------------------------------------------------------------------------------
// One echo area both write into in turn, as when crashmail tosses into the areas we post to.

std::string labelled(const std::string& label, const std::string& text) {
  return std::string(label).append(": ").append(text);
}

class SharedArea : public CrashmailTest, public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    MsgOpenApi({0, 2});
    skipWithoutCrashmail();
  }
};

TEST_P(SharedArea, EachReadsAll) {
  int type = GetParam().type | MSGTYPE_ECHO;
  std::string path = dir_.file("area");
  std::vector<std::string> keywords = {"FROMNAME", "Peer",       "FROMADDR", "2:5020/7",
                                       "TONAME",   "All",        "SUBJECT",  "From crashmail",
                                       "ORIGIN",   "Peer system"};
  // crashwrite writes the origin address with its point, ".0".
  crashmailWrite(path, type, keywords, "first\r");
  if (HasFatalFailure()) return;
  {
    auto area = open(path, type);
    ASSERT_NE(nullptr, area);
    ASSERT_TRUE(movra_interop::addMessage(
        *area,
        message("Movra", "All", "From movra", {2, 5020, 1, 0}, {}, MSGLOCAL, kDate,
                "\x01MSGID: 2:5020/1 00000001", "second\r--- \r * Origin: Movra (2:5020/1)\r")));
  }
  crashmailWrite(path, type, keywords, "third\r");
  if (HasFatalFailure()) return;

  auto area = open(path, type);
  ASSERT_NE(nullptr, area);
  std::vector<std::string> ours;
  for (const Message& m : movra_interop::readAll(*area))
    ours.push_back(labelled(m.header.subj, m.body));
  EXPECT_EQ((std::vector<std::string>{
                "From crashmail: first\r--- CrashWrite II/Linux 1.7\r"
                " * Origin: Peer system (2:5020/7.0)\r\x01PATH: 200/1\r",
                "From movra: second\r--- \r * Origin: Movra (2:5020/1)\r",
                "From crashmail: third\r--- CrashWrite II/Linux 1.7\r"
                " * Origin: Peer system (2:5020/7.0)\r\x01PATH: 200/1\r",
            }),
            ours);
  EXPECT_EQ(std::vector<std::string>{}, damage_);

  // crashmail misreads a JAM header whose offset has a byte of 0x80 or more below the top byte,
  // as the later ones here have; *.MSG it reads whole.
  if (!(type & MSGTYPE_JAM)) {
    std::vector<std::string> theirs;
    for (const CrashmailMessage& m : crashmailList(path, type)) {
      theirs.push_back(labelled(m.subject, m.text.empty() ? "" : m.text[0]));
    }
    EXPECT_EQ((std::vector<std::string>{"From crashmail: first", "From movra: second",
                                        "From crashmail: third"}),
              theirs);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedArea,
                         ::testing::Values(Backend{"Msg", MSGTYPE_SDM},
                                           Backend{"Jam", MSGTYPE_JAM}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace msgbase
