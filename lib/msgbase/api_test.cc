// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// One body of tests run over every backend.
#include "msgbase/api.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <set>

#include "msgbase/control.h"
#include "msgbase/test_helpers.h"
#include "test_platform.h"
#include "test_support.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;
using movra_test::ScopedTempDir;

using testing_helpers::makeHeader;
using Written = testing_helpers::Message;

// Runs the same tests over the *.MSG and JAM backends through the public message-base calls alone.
// The fixture gives a test its own temporary directory, a reporter that gathers damage and helpers
// that store and fetch whole messages. Tests write sample netmail or echomail, often reopen the
// area so that the result must come from the files, and compare what is read with what was
// written.
Written netmail() {
  return {makeHeader("Jane Sysop", "Filefix", "secret", {2, 5020, 1, 5}, {1, 2, 3, 4},
                     MSGPRIVATE | MSGLOCAL),
          "\x01MSGID: 2:5020/1.5 1a2b3c4d\x01PID: Movra 1.0.0\x01TZUTC: 0100",
          "+NODELIST\r-R50.FILES\r--- \r"};
}

// The control literal is split before "FLAGS" because F is a hexadecimal digit and would be taken
// into the \x01 escape. SEEN-BY and PATH belong to the body here, so the round trip expects them
// back in the body and not in the control information.
Written echomail() {
  return {makeHeader("Movra", "All", "New files", {2, 5020, 1, 0}, {}, MSGLOCAL),
          "\x01MSGID: 2:5020/1 00000001\x01"
          "FLAGS NPD",
          "Hello\rSecond line\r--- Movra\r * Origin: test (2:5020/1)\rSEEN-BY: 5020/1 2\r"
          "\x01PATH: 5020/1\r"};
}

struct Backend {
  const char* name;
  int type;
  const char* path;  // under the temporary directory
};

class MsgApiTest : public ::testing::TestWithParam<Backend> {
 protected:
  // Sets the default zone to 2, the zone of the sample sender, for bases that store an address
  // without one.
  void SetUp() override { MsgOpenApi({0, 2}); }

  std::string path() const { return dir_.file(GetParam().path); }

  // The status and error go to members, so a test can still look at them after a null result.
  std::unique_ptr<MsgArea> open(int mode, bool echo = false) {
    return MsgOpenArea(path(), mode, GetParam().type | (echo ? MSGTYPE_ECHO : 0), &reporter_,
                       &status_, &err_);
  }

  // Stores `m` in one write and returns the area's highest number as that of the new message. This
  // holds only while nobody else appends to the area. 0 means that no message could be created.
  uint32_t add(MsgArea& area, const Written& m) {
    auto msg = area.openMsg(MOPEN_CREATE, 0);
    // Not an ASSERT, which needs a function returning void; the check below leaves by hand.
    EXPECT_NE(nullptr, msg);
    if (!msg) return 0;
    EXPECT_EQ(
        0, msg->write(false, &m.header, m.body, static_cast<uint32_t>(m.body.size()), m.control));
    EXPECT_EQ(0, msg->close());
    return area.numMsg();
  }

  Written get(MsgArea& area, uint32_t number) {
    Written r;
    auto msg = area.openMsg(MOPEN_READ, number);
    EXPECT_NE(nullptr, msg) << number;
    if (!msg) return r;
    // Asking for textLength() bytes and getting that count back shows that the body was read in
    // full.
    EXPECT_EQ(static_cast<long>(msg->textLength()),
              msg->read(&r.header, 0, msg->textLength(), &r.body, &r.control));
    return r;
  }

  // Static because Reporter takes a plain function pointer; the vector to fill comes in as the
  // context.
  static void collect(void* context, const std::string& what) {
    static_cast<std::vector<std::string>*>(context)->push_back(what);
  }

  ScopedTempDir dir_;
  std::vector<std::string> damage_;
  // Areas opened by the tests are given the address of this member, and it points at damage_; both
  // live until the test's own areas are gone.
  Reporter reporter_{collect, &damage_};
  MsgStatus status_ = MsgStatus::kOk;
  std::string err_;
};

// Copies the items into strings, so the result does not depend on `control`, which may be a
// temporary of the calling expression.
std::vector<std::string> kludgeLines(const std::string& control) {
  std::vector<std::string> items;
  for (std::string_view item : controlItems(control)) items.emplace_back(item);
  return items;
}

// The control information written has no addressing lines; those read back are built from the
// header. From origin 2:5020/1.5 and destination 1:2/3.4 come INTL with the destination first,
// FMPT 5 and TOPT 4.
TEST_P(MsgApiTest, NetmailRoundTrip) {
  auto area = open(MSGAREA_CRIFNEC);
  ASSERT_NE(nullptr, area) << err_;
  EXPECT_EQ(0u, area->numMsg());
  Written m = netmail();
  uint32_t number = add(*area, m);
  ASSERT_NE(0u, number);
  // Lets go of the area before it is opened again, so the message is read through a new object.
  area.reset();

  area = open(MSGAREA_NORMAL);
  ASSERT_NE(nullptr, area) << err_;
  EXPECT_EQ(number, area->numMsg());
  Written r = get(*area, number);
  EXPECT_EQ("Jane Sysop", r.header.from);
  EXPECT_EQ("Filefix", r.header.to);
  EXPECT_EQ("secret", r.header.subj);
  EXPECT_EQ(m.header.orig, r.header.orig);
  EXPECT_EQ(m.header.dest, r.header.dest);
  // Only the low 16 bits are compared; higher ones that a backend may set do not matter.
  EXPECT_EQ(MSGPRIVATE | MSGLOCAL, r.header.attr & 0xffff);
  EXPECT_EQ("22 Dec 26  01:54:35", r.header.ftscDate);
  EXPECT_EQ(m.body, r.body);
  // Zone and point come back as addressing kludges as well.
  EXPECT_EQ(
      (std::vector<std::string>{"INTL 1:2/3 2:5020/1", "FMPT 5", "TOPT 4",
                                "MSGID: 2:5020/1.5 1a2b3c4d", "PID: Movra 1.0.0", "TZUTC: 0100"}),
      kludgeLines(r.control));
  EXPECT_TRUE(damage_.empty());
}

TEST_P(MsgApiTest, EchomailRoundTrip) {
  auto area = open(MSGAREA_CRIFNEC, true);
  ASSERT_NE(nullptr, area) << err_;
  Written m = echomail();
  uint32_t number = add(*area, m);
  Written r = get(*area, number);
  EXPECT_EQ("Movra", r.header.from);
  EXPECT_EQ("All", r.header.to);
  EXPECT_EQ(2u, r.header.orig.zone);
  EXPECT_EQ(5020u, r.header.orig.net);
  EXPECT_EQ((std::vector<std::string>{"MSGID: 2:5020/1 00000001", "FLAGS NPD"}),
            kludgeLines(r.control));
  EXPECT_EQ(m.body, r.body);
}

TEST_P(MsgApiTest, KillRewriteAndCount) {
  auto area = open(MSGAREA_CRIFNEC);
  ASSERT_NE(nullptr, area) << err_;
  uint32_t first = add(*area, netmail());
  uint32_t second = add(*area, netmail());
  uint32_t third = add(*area, netmail());
  // Numbers must rise, but the test does not count on them being 1, 2 and 3.
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);

  // Rewriting the header keeps the text.
  {
    auto msg = area->openMsg(MOPEN_RW, second);
    ASSERT_NE(nullptr, msg);
    XMSG h;
    // Length 0 and null pointers fetch the header alone, so success is 0 body bytes, not a
    // positive count.
    ASSERT_GE(msg->read(&h, 0, 0, nullptr, nullptr), 0);
    h.attr |= MSGREAD;
    EXPECT_EQ(0, msg->write(false, &h, {}, 0, {}));
  }
  EXPECT_EQ(0, area->killMsg(first));
  // A second kill of the same number has to fail.
  EXPECT_NE(0, area->killMsg(first));
  area.reset();

  area = open(MSGAREA_NORMAL);
  ASSERT_NE(nullptr, area);
  // Killing the first message does not renumber the later ones, so the highest number stays.
  EXPECT_EQ(third, area->numMsg());
  EXPECT_EQ(nullptr, area->openMsg(MOPEN_READ, first));
  EXPECT_EQ(MsgStatus::kNotFound, area->status());
  EXPECT_EQ(nullptr, area->openMsg(MOPEN_READ, third + 1));
  Written r = get(*area, second);
  EXPECT_TRUE(r.header.attr & MSGREAD);
  EXPECT_EQ(netmail().body, r.body);
  // The third message was made from the same sample and never rewritten, so its control
  // information serves as the reference for the second.
  EXPECT_EQ(kludgeLines(get(*area, third).control), kludgeLines(r.control));
  EXPECT_FALSE(get(*area, third).header.attr & MSGREAD);
}

TEST_P(MsgApiTest, BodyInSeveralWrites) {
  auto area = open(MSGAREA_CRIFNEC);
  ASSERT_NE(nullptr, area);
  Written m = netmail();
  auto msg = area->openMsg(MOPEN_CREATE, 0);
  ASSERT_NE(nullptr, msg);
  // Announces 8 bytes in total but brings 4, so the message stays pending until the second write
  // supplies the rest.
  EXPECT_EQ(0, msg->write(false, &m.header, "one\r", 8, m.control));
  EXPECT_EQ(0u, area->numMsg());  // not stored before the whole body is there
  EXPECT_EQ(0, msg->write(true, nullptr, "two\r", 0, {}));
  // `msg` is still open here: the message is stored when the body is complete, without waiting for
  // close.
  EXPECT_EQ("one\rtwo\r", get(*area, area->numMsg()).body);
}

TEST_P(MsgApiTest, MissingAreaAndUnknownType) {
  EXPECT_EQ(nullptr, open(MSGAREA_NORMAL));
  EXPECT_EQ(MsgStatus::kNotFound, status_);
  // Even with leave to create the area, a type without a backend is refused.
  EXPECT_EQ(nullptr, MsgOpenArea(path(), MSGAREA_CRIFNEC, MSGTYPE_SQUISH, nullptr, &status_));
  EXPECT_EQ(MsgStatus::kUnsupportedType, status_);
}

// Two processes appending at once: every message arrives whole, none lost.
TEST_P(MsgApiTest, ConcurrentWriters) {
  // Creates the area once and closes it at the end of this statement, before the writers start;
  // they open it as an existing one.
  ASSERT_NE(nullptr, open(MSGAREA_CRIFNEC));
  constexpr int kWriters = 3, kEach = 40;
  std::vector<std::function<int()>> writers;
  for (int w = 0; w < kWriters; ++w) {
    // Runs in a child process, where a failed expectation would not reach the parent's results, so
    // failures are counted and returned as the exit code.
    writers.push_back([this, w] {
      auto area = open(MSGAREA_NORMAL);
      int failures = area ? 0 : 1;
      for (int i = 0; area && i < kEach; ++i) {
        Written m = netmail();
        m.body = "writer " + std::to_string(w) + " message " + std::to_string(i) + "\r";
        auto msg = area->openMsg(MOPEN_CREATE, 0);
        if (!msg || msg->write(false, &m.header, m.body, static_cast<uint32_t>(m.body.size()),
                               m.control) != 0) {
          ++failures;
        }
      }
      return failures;
    });
  }
  const std::vector<int> codes = movra_test::runInChildProcesses(writers);
  if (codes.empty()) GTEST_SKIP() << "no child processes running a test body";
  for (int code : codes) EXPECT_EQ(0, code);
  auto area = open(MSGAREA_NORMAL);
  ASSERT_NE(nullptr, area);
  std::set<std::string> bodies;
  for (uint32_t n = 1; n <= area->numMsg(); ++n) {
    auto msg = area->openMsg(MOPEN_READ, n);
    // A number that opens to nothing is skipped; the count of bodies below decides.
    if (!msg) continue;
    std::string body;
    msg->read(nullptr, 0, msg->textLength(), &body, nullptr);
    bodies.insert(body);
  }
  // Writer and message number make each body unique, so 3 * 40 = 120 different ones must be there;
  // a lost message would leave 119.
  EXPECT_EQ(static_cast<size_t>(kWriters * kEach), bodies.size());
}

// Both backends can use the same path because a test has its own directory. The name becomes the
// end of the test's name, as in NetmailRoundTrip/Jam.
INSTANTIATE_TEST_SUITE_P(Backends, MsgApiTest,
                         ::testing::Values(Backend{"Msg", MSGTYPE_SDM, "areas/netmail"},
                                           Backend{"Jam", MSGTYPE_JAM, "areas/netmail"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace msgbase
