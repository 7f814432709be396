// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "test_support.h"

namespace corvane {
namespace {

// Checks the wildcard match, trimming, line reading and formatting helpers against fixed inputs
// and results. Most checks walk a table of cases in a loop with non-fatal expectations, so one
// failing row does not hide the rows after it. The formatting test has no hand-written results in
// its table: it runs the same arguments through vsnprintf and compares.
TEST(StringsTest, Patimat) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"NODELIST.Z12", "nodelist.z??", true},
      {"nodelist.z1", "NODELIST.Z??", false},
      {"FILE.TIC", "*.tic", true},
      {"file.tic.bak", "*.tic", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"abc", "a*b*c", true},
      {"aXbYc", "a*b*c", true},
      {"acb", "a*b*c", false},
      {"R50EFILES", "r50*", true},
      {"anything", "**", true},
      {"ab", "a?b", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.match, patimat(c.name, c.mask)) << c.name << " ~ " << c.mask;
  }
}

TEST(StringsTest, TrimAndStrip) {
  std::string line = " \t value with blanks \r\n";
  trimLine(line);
  EXPECT_EQ("value with blanks", line);
  // Nothing but characters to trim: the result must be an empty string.
  line = " \t\r\n";
  trimLine(line);
  EXPECT_EQ("", line);
  EXPECT_EQ("rest", stripLeadingChars("+-+rest", "+-"));
  EXPECT_EQ("", stripLeadingChars("+++", "+"));
}

TEST(StringsTest, ReadLineHandlesEveryLineEnd) {
  movra_test::ScopedTempDir dir;
  movra_test::writeFile(dir.file("t"), "one\r\ntwo\n\nlast");
  // Binary mode keeps the C library from turning CR LF into LF, so readLine itself meets the CR on
  // every platform.
  std::FILE* f = std::fopen(dir.file("t").c_str(), "rb");
  ASSERT_NE(nullptr, f);
  std::vector<std::string> lines;
  while (auto line = readLine(f)) lines.push_back(*line);
  std::fclose(f);
  EXPECT_EQ((std::vector<std::string>{"one", "two", "", "last"}), lines);
}

std::string viaSnprintf(const char* format, ...)
    __attribute__((format(CORVANE_PRINTF_FORMAT, 1, 2)));
// The reference result. The text must fit in the 4096 bytes with its NUL, because vsnprintf
// returns the length it wanted to write; the longest case here has 1006 characters.
std::string viaSnprintf(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return std::string(text, static_cast<size_t>(length));
}

// The plain conversions are formatted without printf, everything else by it: both as printf does.
TEST(StringsTest, FormatsAsPrintfDoes) {
// Expands one argument list into both members of a Case, so the two sides cannot drift apart.
#define BOTH(...) \
  { strprintf(__VA_ARGS__), viaSnprintf(__VA_ARGS__) }
  const std::string longText(1000, 'x');
  struct Case {
    std::string got, expected;
  } cases[] = {
      BOTH("no conversion"),
      BOTH("%s and %s.", "one", ""),
      BOTH("%s", "50% off %d"),
      BOTH("%d %d %d %d", 0, -7, INT_MAX, INT_MIN),
      BOTH("%u %u", 0u, UINT_MAX),
      BOTH("[%c%c]", 'x', '\t'),
      BOTH("100%% of %s%%", "it"),
      BOTH("long: %s", longText.c_str()),
      BOTH("%5s|%-3d|%08lX|%.2s", "ab", 4, 0xbeefUL, "xyz"),
      BOTH("%zu %lld %ld", size_t{12}, -5LL, 7L),
      BOTH("%s %d then %x", "mixed", 3, 255u),
  };
#undef BOTH
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.got);
  // Starts with text in it, to show that xscatprintf appends and does not replace.
  std::string text = "kept ";
  xscatprintf(&text, "%s %d", "more", 42);
  EXPECT_EQ("kept more 42", text);
}

}  // namespace
}  // namespace corvane
