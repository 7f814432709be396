// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/charset_convert.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Checks conversion between the 8-bit charsets and UTF-8 with literal bytes: round trips, known
// characters, replacements, ill-formed input, cuts and charset names. The two helpers give the
// appending functions an empty string to start from, so that a test can compare the whole result.
// Most tests run through a table of cases, with a trace that tells which case failed.
std::string toUtf8(std::string_view text, TextCharset from) {
  std::string out;
  appendUtf8(out, text, from);
  return out;
}

std::string fromUtf8(std::string_view utf8, TextCharset to) {
  std::string out;
  appendFromUtf8(out, utf8, to);
  return out;
}

// UTF-8 is not among them: a string of all 256 byte values is not well-formed UTF-8 and would not
// come back unchanged.
constexpr TextCharset kEightBit[] = {TextCharset::kCp437, TextCharset::kCp866,
                                     TextCharset::kLatin1};

TEST(CharsetConvert, EveryByteOfAnEightBitCharsetComesBackFromUtf8) {
  std::string all;
  // The counter is an int because an 8-bit one would wrap before reaching 256.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (TextCharset charset : kEightBit) {
    SCOPED_TRACE(textCharsetName(charset));
    const std::string utf8 = toUtf8(all, charset);
    EXPECT_EQ(all, fromUtf8(utf8, charset));
    // One character for each byte, although the upper half takes two or three bytes apiece in
    // UTF-8.
    EXPECT_EQ(256u, utf8Length(utf8));
    EXPECT_EQ(utf8, fromUtf8(utf8, TextCharset::kUtf8));
  }
}

TEST(CharsetConvert, KnownCharactersOfTheCodeCharts) {
  struct Case {
    TextCharset charset;
    std::string eightBit;
    std::string utf8;
  };
  const Case cases[] = {
      // Box drawing, shared by CP437 and CP866.
      {TextCharset::kCp437, "\xC9\xCD\xBB\xB3\xC4\xDB", "╔═╗│─█"},
      {TextCharset::kCp866, "\xC9\xCD\xBB\xB3\xC4\xDB", "╔═╗│─█"},
      // Umlauts and the German sharp s.
      {TextCharset::kCp437, "\x84\x94\x81\x8E\x99\x9A\xE1", "äöüÄÖÜß"},
      {TextCharset::kLatin1, "\xE4\xF6\xFC\xC4\xD6\xDC\xDF", "äöüÄÖÜß"},
      // Cyrillic, both cases, Yo, and the numero sign.
      {TextCharset::kCp866, "\x8F\xE0\xA8\xA2\xA5\xE2 \xF0\xF1\xFC", "Привет Ёё№"},
      // Controls stay controls.
      {TextCharset::kCp437, "\x01PID\r\n\t", "\x01PID\r\n\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(c.utf8, toUtf8(c.eightBit, c.charset));
    // The way back is checked as well, so each case must use only characters that its charset has.
    EXPECT_EQ(c.eightBit, fromUtf8(c.utf8, c.charset));
  }
}

TEST(CharsetConvert, ACharacterTheCharsetLacksBecomesAQuestionMark) {
  // CP437 has the umlaut at 0x84 but neither Zhe nor the euro sign; CP866 has only Zhe, at 0x86,
  // and Latin-1 only the umlaut, at 0xE4.
  EXPECT_EQ("?-\x84-?", fromUtf8("Ж-ä-€", TextCharset::kCp437));
  EXPECT_EQ("\x86-?-?", fromUtf8("Ж-ä-€", TextCharset::kCp866));
  EXPECT_EQ("?-\xE4-?", fromUtf8("Ж-ä-€", TextCharset::kLatin1));
}

TEST(CharsetConvert, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string input;
    std::string utf8;   // as appendUtf8 from UTF-8 gives it
    std::string cp437;  // as appendFromUtf8 to CP437 gives it
    size_t length;
  };
  // The counts show where a sequence is broken off. E2 82 is a valid start and is replaced as one;
  // in E0 80 AF the 80 is already out of bounds after E0, so all three bytes are replaced singly.
  const Case cases[] = {
      {"lone continuation", "a\x80z", "a\uFFFDz", "a?z", 3},
      {"truncated at the end", "a\xE2\x82", "a\uFFFD", "a?", 2},
      {"truncated before ASCII", "\xE2\x82z", "\uFFFDz", "?z", 2},
      {"overlong slash", "\xC0\xAF", "\uFFFD\uFFFD", "??", 2},
      {"overlong three bytes", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD", "???", 3},
      {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD", "???", 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD", "????", 4},
      {"bad lead byte", "\xFF", "\uFFFD", "?", 1},
      {"four bytes, well formed", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "?", 1},
      {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.utf8, toUtf8(c.input, TextCharset::kUtf8));
    EXPECT_EQ(c.utf8, fromUtf8(c.input, TextCharset::kUtf8));
    // A well-formed character that CP437 lacks also gives '?', so the last two cases look like
    // errors here but not in the UTF-8 results.
    EXPECT_EQ(c.cp437, fromUtf8(c.input, TextCharset::kCp437));
    EXPECT_EQ(c.length, utf8Length(c.input));
  }
}

// The characters take 1, 2, 2, 1 and 3 bytes, which puts the cuts at 0, 1, 3, 5, 6 and 9. The
// truncated sequence is passed over as one character, and a count beyond the text gives its full
// size.
TEST(CharsetConvert, CutsFallBetweenCharacters) {
  const std::string text = "aЖ\xE2\x82z€";  // a, Zhe, a truncated sequence, z, the euro sign
  EXPECT_EQ(0u, utf8Offset(text, 0));
  EXPECT_EQ(1u, utf8Offset(text, 1));
  EXPECT_EQ(3u, utf8Offset(text, 2));
  EXPECT_EQ(5u, utf8Offset(text, 3));
  EXPECT_EQ(6u, utf8Offset(text, 4));
  EXPECT_EQ(text.size(), utf8Offset(text, 5));
  EXPECT_EQ(text.size(), utf8Offset(text, 99));
}

TEST(CharsetConvert, NamesAndKludges) {
  struct Case {
    TextCharset charset;
    const char* name;
    const char* kludge;
  };
  const Case cases[] = {
      {TextCharset::kCp437, "CP437", "CP437 2"},
      {TextCharset::kCp866, "CP866", "CP866 2"},
      {TextCharset::kLatin1, "LATIN-1", "LATIN-1 2"},
      {TextCharset::kUtf8, "UTF-8", "UTF-8 4"},
  };
  for (const Case& c : cases) {
    // The other operand is a string_view, so this compares the text and not the pointers.
    EXPECT_EQ(c.name, textCharsetName(c.charset));
    EXPECT_EQ(c.kludge, chrsKludge(c.charset));
    EXPECT_EQ(c.charset, textCharsetByName(c.name));
  }
  EXPECT_EQ(TextCharset::kCp866, textCharsetByName("cp866"));
  EXPECT_EQ(TextCharset::kUtf8, textCharsetByName("Utf-8"));
  // A name must match in full apart from case: an unlisted charset or a missing hyphen finds
  // nothing.
  EXPECT_FALSE(textCharsetByName("KOI8-R"));
  EXPECT_FALSE(textCharsetByName("UTF8"));
  EXPECT_FALSE(textCharsetByName(""));
}

}  // namespace
}  // namespace corvane
