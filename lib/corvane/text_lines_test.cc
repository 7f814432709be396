// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/text_lines.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Lines = std::vector<std::string>;

// Checks how text is split into lines and how a value is held on one line, using inputs with mixed
// line ends, NULs and Ctrl-Z. Inputs with a NUL inside are std::string literals, since a plain
// literal would end at the first NUL on conversion.
TEST(TextLinesTest, EveryLineEndSplitsAndNothingElseDoes) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"A nice utility\rArea OTHER.AREA\rReplaces *",
       {"A nice utility", "Area OTHER.AREA", "Replaces *"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n\nfour", {"one", "two", "", "four"}},
      {"one\r\rthree", {"one", "", "three"}},
      {"one\n\rtwo", {"one", "", "two"}},
      {"N\0U\0L\0\nsecond"s, {"NUL", "second"}},
      {"last line\r\n\x1a padding after the end", {"last line"}},
      {"\tindented \x1b[1mbold\x1b[0m", {"\tindented \x1b[1mbold\x1b[0m"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lines, textLines(c.text)) << c.text;
}

TEST(TextLinesTest, AValueStaysOneLine) {
  using namespace std::string_literals;
  std::string value = "Desc a\rArea OTHER\nReplaces *\0!\x1a?"s;
  keepOnOneLine(value);
  EXPECT_EQ("Desc a Area OTHER Replaces *!?", value);
  std::string text = "Keep\r\nthis: a\rb\0c"s;
  // "Keep" with its CR LF takes offsets 0 to 5, so cleaning from 6 leaves that line end alone.
  keepOnOneLine(text, 6);
  EXPECT_EQ("Keep\r\nthis: a bc", text);
}

}  // namespace
}  // namespace corvane
