// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace corvane {
namespace {

// Runs one table of texts through both parsers: parseDecimal must take the whole text, while
// decimalPrefix may stop at the first character that is no digit. A nullopt stands for a refusal,
// so "-17" is a number to the first and none to the second, which accepts no sign.
TEST(DecimalTest, WholeAndLeadingNumbers) {
  struct Case {
    const char* text;
    std::optional<int64_t> whole;
    std::optional<int64_t> prefix;
  } cases[] = {
      {"0", 0, 0},
      {"4242", 4242, 4242},
      {"-17", -17, std::nullopt},
      {"4242\n", std::nullopt, 4242},
      {"4242 binkd", std::nullopt, 4242},
      // Past 32 bits, where long ends on Windows, and the last values 64 bits hold.
      {"4294967297", 4294967297LL, 4294967297LL},
      {"9223372036854775807", INT64_MAX, INT64_MAX},
      {"-9223372036854775808", INT64_MIN, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"99999999999999999999999\n", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"+5", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, 0},
      {"binkd", std::nullopt, std::nullopt},
  };
  // Each expectation prints its text, since a failing row is otherwise not named; a mismatch does
  // not stop the rows after it.
  for (const Case& c : cases) {
    EXPECT_EQ(c.whole, parseDecimal(c.text)) << '"' << c.text << '"';
    EXPECT_EQ(c.prefix, decimalPrefix(c.text)) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace corvane
