// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/charset_convert.h"

#include <algorithm>
#include <array>
#include <utility>

#include "corvane/strings.h"

namespace corvane {
namespace {

// The characters of 0x80-0xFF of an 8-bit charset, from its public code chart.
using UpperHalf = std::array<char32_t, 128>;
// The DOS code pages share their box-drawing block, 0xB0-0xDF; they differ below and above it.
using BelowBoxes = std::array<char32_t, 0x30>;  // 0x80-0xAF
using AboveBoxes = std::array<char32_t, 0x20>;  // 0xE0-0xFF

// clang-format off
constexpr std::array<char32_t, 0x30> kBoxDrawing = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
};

// These 48 entries must follow byte order, since dosCodePage copies them by position: the fifth,
// 0x00E4, is the character of byte 0x84.
constexpr BelowBoxes kCp437Below = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
};
constexpr AboveBoxes kCp437Above = {
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

constexpr BelowBoxes kCp866Below = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0x80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0x88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0x90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0x98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xA0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xA8
};
constexpr AboveBoxes kCp866Above = {
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xE0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xE8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // 0xF8
};
// clang-format on

constexpr UpperHalf dosCodePage(const BelowBoxes& below, const AboveBoxes& above) {
  // The blocks are laid end to end in byte order, 48 + 48 + 32 = 128 entries, so that half[b -
  // 0x80] is the character of byte b.
  UpperHalf half{};
  size_t at = 0;
  for (char32_t c : below) half[at++] = c;
  for (char32_t c : kBoxDrawing) half[at++] = c;
  for (char32_t c : above) half[at++] = c;
  return half;
}

constexpr UpperHalf kCp437 = dosCodePage(kCp437Below, kCp437Above);
constexpr UpperHalf kCp866 = dosCodePage(kCp866Below, kCp866Above);

// Latin-1's bytes are the first 256 code points.
constexpr UpperHalf kLatin1 = [] {
  UpperHalf half{};
  for (size_t i = 0; i < half.size(); ++i) half[i] = static_cast<char32_t>(0x80 + i);
  return half;
}();

struct CharsetInfo {
  TextCharset charset;
  std::string_view name;
  std::string_view chrs;
  const UpperHalf* upperHalf;  // null for UTF-8
};

// infoOf indexes this table with the enum's value, so the rows must stay in the order of
// TextCharset.
constexpr CharsetInfo kCharsets[] = {
    {TextCharset::kCp437, "CP437", "CP437 2", &kCp437},
    {TextCharset::kCp866, "CP866", "CP866 2", &kCp866},
    {TextCharset::kLatin1, "LATIN-1", "LATIN-1 2", &kLatin1},
    {TextCharset::kUtf8, "UTF-8", "UTF-8 4", nullptr},
};

const CharsetInfo& infoOf(TextCharset charset) {
  return kCharsets[static_cast<size_t>(charset)];
}

// None of the three upper halves contains this code point, so byteFor turns it into '?'.
constexpr char32_t kReplacement = 0xFFFD;

// One character read from UTF-8: its code point, or none for an ill-formed sequence, and the
// bytes it takes (for an ill-formed one, its longest start that could have begun a character).
struct Decoded {
  std::optional<char32_t> codePoint;
  // At least 1 even for an ill-formed sequence; the loops that step through a text by this length
  // rely on it to end.
  size_t length = 1;
};

// The caller must pass at < text.size(), as the lead byte is read without a check. The lead gives
// the length and the top bits, and each further byte adds six: for E2 82 AC the value goes 0x2,
// 0x82, 0x20AC.
Decoded decodeOne(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t value = 0;
  uint8_t low = 0x80, high = 0xBF;  // bounds of the second byte: no overlong form, no surrogate
  // 0xC0 and 0xC1 are left out because two-byte forms starting with them could only hold values
  // below 0x80, which take one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    // After 0xE0 a second byte below 0xA0 would spell a value under 0x800, and after 0xED one
    // above 0x9F would spell a surrogate, 0xD800 to 0xDFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    // Likewise 0xF0 needs 0x90 or more to reach 0x10000, and 0xF4 at most 0x8F to stay within
    // 0x10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // A continuation byte without a lead, 0xC0, 0xC1 or anything from 0xF5 up: one byte is
    // consumed and decoding resumes at the next.
    return {std::nullopt, 1};
  }
  for (size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return {std::nullopt, i};
    const uint8_t next = byte(at + i);
    const bool inBounds = i == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
    // The offending byte is not counted, so it is decoded afresh: E2 82 followed by 'z' gives one
    // ill-formed sequence of two bytes and then the 'z'.
    if (!inBounds) return {std::nullopt, i};
    value = value << 6 | (next & 0x3F);
  }
  return {value, length};
}

// Calls `each` with every character of `utf8`, kReplacement for an ill-formed sequence.
template <typename Each>
void forEachCodePoint(std::string_view utf8, Each each) {
  for (size_t at = 0; at < utf8.size();) {
    const Decoded decoded = decodeOne(utf8, at);
    each(decoded.codePoint.value_or(kReplacement));
    at += decoded.length;
  }
}

// Does not check for surrogates or values past 0x10FFFF; callers pass table entries or what
// decodeOne accepted. U+0416 takes the second branch: 0xC0 | 0x10 and 0x80 | 0x16, the bytes D0
// 96.
void appendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The upper half of an 8-bit charset the other way round: code points with their bytes, sorted.
using ReverseHalf = std::array<std::pair<char32_t, uint8_t>, 128>;

// Pairs compare by code point first, which is the order byteFor's binary search needs. A code
// point should occur only once in a half, or one of its bytes would not survive the round trip.
ReverseHalf reverseOf(const UpperHalf& half) {
  ReverseHalf reverse{};
  for (size_t i = 0; i < half.size(); ++i) reverse[i] = {half[i], static_cast<uint8_t>(0x80 + i)};
  std::sort(reverse.begin(), reverse.end());
  return reverse;
}

// The tables are built on the first call and kept. Only the 8-bit charsets have one, in enum
// order, so kUtf8 must not be passed: its index would be past the end.
const ReverseHalf& reverseHalf(TextCharset charset) {
  static const std::array<ReverseHalf, 3> reverses = {reverseOf(kCp437), reverseOf(kCp866),
                                                      reverseOf(kLatin1)};
  return reverses[static_cast<size_t>(charset)];
}

char byteFor(char32_t c, TextCharset charset) {
  if (c < 0x80) return static_cast<char>(c);
  const ReverseHalf& reverse = reverseHalf(charset);
  // With 0, below every byte stored, the search stops at the pair for c if there is one, else at
  // the next larger code point. U+00E4 finds byte 0x84 in CP437; in CP866 it lands on U+0401, and
  // the comparison below yields '?'.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<char32_t, uint8_t>{c, 0});
  return it != reverse.end() && it->first == c ? static_cast<char>(it->second) : '?';
}

}  // namespace

std::optional<TextCharset> textCharsetByName(std::string_view name) {
  for (const CharsetInfo& info : kCharsets) {
    if (iequals(info.name, name)) return info.charset;
  }
  return std::nullopt;
}

// The view refers to a string literal in kCharsets, so it stays valid for the whole run.
std::string_view textCharsetName(TextCharset charset) {
  return infoOf(charset).name;
}

std::string_view chrsKludge(TextCharset charset) {
  return infoOf(charset).chrs;
}

void appendUtf8(std::string& out, std::string_view text, TextCharset from) {
  const UpperHalf* half = infoOf(from).upperHalf;
  if (!half) {
    // UTF-8 is decoded and encoded again rather than copied, which is what replaces ill-formed
    // sequences; well-formed ones come out as the same bytes.
    forEachCodePoint(text, [&](char32_t c) { appendCodePoint(out, c); });
    return;
  }
  for (char byte : text) {
    // char may be signed, so without the cast a byte such as 0x84 could be negative and pass for
    // ASCII.
    const auto b = static_cast<uint8_t>(byte);
    appendCodePoint(out, b < 0x80 ? b : (*half)[b - 0x80]);
  }
}

void appendFromUtf8(std::string& out, std::string_view utf8, TextCharset to) {
  // UTF-8 has to be handled before byteFor, which has no reverse table for it.
  if (to == TextCharset::kUtf8) {
    forEachCodePoint(utf8, [&](char32_t c) { appendCodePoint(out, c); });
    return;
  }
  // Each character adds exactly one byte, so a three-byte euro sign shrinks to a single '?'.
  forEachCodePoint(utf8, [&](char32_t c) { out += byteFor(c, to); });
}

size_t utf8Length(std::string_view utf8) {
  size_t length = 0;
  forEachCodePoint(utf8, [&](char32_t) { ++length; });
  return length;
}

size_t utf8Offset(std::string_view utf8, size_t characters) {
  size_t at = 0;
  // Stops at the end of the text or when the count runs out, whichever is first. Stepping by whole
  // sequences keeps the cut between characters: two characters of "aЖz" take 1 + 2 = 3 bytes.
  for (; at < utf8.size() && characters > 0; --characters) at += decodeOne(utf8, at).length;
  return at;
}

}  // namespace corvane
