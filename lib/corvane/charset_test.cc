// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/charset.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace corvane {
namespace {

// Tests loading byte tables from files and recoding text with them. Each test starts with both
// tables reset to the identity, writes its table files into a scratch directory, loads them with
// getctab and recodes a short string to see which mappings took effect.
class CharsetTest : public ::testing::Test {
 protected:
  void SetUp() override { initCharsets(charsets_); }
  void TearDown() override { doneCharsets(charsets_); }
  Charsets charsets_;
  movra_test::ScopedTempDir dir_;
};

TEST_F(CharsetTest, TablesRecodeBothWays) {
  // Covers a comment, hex and decimal numbers and both line endings; 129 226 is 0x81 to 0xE2.
  movra_test::writeFile(dir_.file("in.tab"),
                        "# cp866 -> koi8-r, two letters\n0x80 0xE1\r\n129 226\n");
  movra_test::writeFile(dir_.file("out.tab"), "0xE1 0x80\n");
  std::string err;
  ASSERT_EQ(0, getctab(charsets_.intab, dir_.file("in.tab"), &err)) << err;
  ASSERT_EQ(0, getctab(charsets_.outtab, dir_.file("out.tab"), &err)) << err;
  std::string text = "A\x80\x81z";
  recodeToInternalCharset(charsets_, text);
  EXPECT_EQ("A\xE1\xE2z", text);
  recodeToTransportCharset(charsets_, text);
  // The outbound table is not derived from the inbound one: it names only 0xE1, so 0xE2 stays.
  EXPECT_EQ("A\x80\xE2z", text);
}

TEST_F(CharsetTest, BadTablesNameFileAndLineAndChangeNothing) {
  const std::string kExpected = ": expected two byte values (0 to 255 or 0x00 to 0xff): ";
  struct Case {
    std::string content;
    // Line numbers are one higher than in `content`, because a valid line is written before it.
    std::string message;  // after the file name
  } cases[] = {
      {"0x80\n", ":2" + kExpected + "0x80\n"},
      {"# ok\n0x80 256\n", ":3" + kExpected + "0x80 256\n"},
      {"0x1FF 1\n", ":2" + kExpected + "0x1FF 1\n"},
      {"0x80 0x81 0x82\n", ":2" + kExpected + "0x80 0x81 0x82\n"},
      {"\"0x80 1\n", ":2: unterminated quote\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // The good first line must not be applied when a later line is bad.
    movra_test::writeFile(dir_.file("bad.tab"), "0x41 0x42\n" + c.content);
    std::string err;
    EXPECT_EQ(1, getctab(charsets_.intab, dir_.file("bad.tab"), &err));
    EXPECT_EQ(dir_.file("bad.tab") + c.message, err);
  }
  // 'A' is 0x41, so it would come out as 'B' had the first line of a rejected file been kept.
  std::string text = "A";
  recodeToInternalCharset(charsets_, text);
  EXPECT_EQ("A", text);
  std::string err;
  EXPECT_EQ(1, getctab(charsets_.intab, dir_.file("missing.tab"), &err));
  EXPECT_EQ(dir_.file("missing.tab") + ": No such file or directory\n", err);
}

}  // namespace
}  // namespace corvane
