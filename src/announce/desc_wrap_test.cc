// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/desc_wrap.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

const std::string k24(24, ' ');
const WrapRule kReport{50, 54, 24};  // the columns of the built-in new-files report

TEST(DescWrapTest, ReportColumns) {
  std::string fifty(50, 'a');
  EXPECT_EQ(fifty, wrapDescLine(fifty, kReport));
  std::string words51 = std::string(25, 'b') + " " + std::string(25, 'c');
  EXPECT_EQ(std::string(25, 'b') + " " + std::string(25, 'c') + " ",
            wrapDescLine(words51, kReport));
  std::string word120(120, 'w');
  EXPECT_EQ(std::string(54, 'w') + "\r" + k24 + std::string(54, 'w') + "\r" + k24 +
                std::string(12, 'w') + " ",
            wrapDescLine(word120, kReport));
  // Words fill a segment while it stays within 54 characters.
  std::string many;
  for (int i = 0; i < 12; ++i) many += "word" + std::to_string(i % 10) + " ";
  EXPECT_EQ("word0 word1 word2 word3 word4 word5 word6 word7 word8 \r" + k24 + "word9 word0 word1 ",
            wrapDescLine(many, kReport));
}

// A description is UTF-8 by the time it is wrapped: widths count characters, and a long word is
// cut between two of them.
TEST(DescWrapTest, CountsCharactersNotBytes) {
  std::string cyrillic;
  for (int i = 0; i < 7; ++i) cyrillic += i ? " абвгд" : "абвгд";  // 41 characters, 76 bytes
  EXPECT_EQ(cyrillic, wrapDescLine(cyrillic, kReport));
  std::string zhe;
  for (int i = 0; i < 60; ++i) zhe += "Ж";
  EXPECT_EQ(zhe.substr(0, 108) + "\r" + k24 + zhe.substr(108) + " ", wrapDescLine(zhe, kReport));
}

}  // namespace
}  // namespace movra
