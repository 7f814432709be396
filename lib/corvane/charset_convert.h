// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The charsets texts come in and go out in, and conversion between them and UTF-8, which is what
// movra holds report text in. The 8-bit charsets keep 0x00-0x7F as they are (controls stay
// controls), so an 8-bit text converted to UTF-8 and back to the same charset is the same bytes.
#ifndef CORVANE_CHARSET_CONVERT_H_
#define CORVANE_CHARSET_CONVERT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

enum class TextCharset : uint8_t { kCp437, kCp866, kLatin1, kUtf8 };

// "CP437", "CP866", "LATIN-1" or "UTF-8", in any case; none for another name.
std::optional<TextCharset> textCharsetByName(std::string_view name);
// The name as textCharsetByName takes it, in upper case.
std::string_view textCharsetName(TextCharset charset);
// The value of the CHRS kludge of a text in `charset`: identifier and level, "CP866 2".
std::string_view chrsKludge(TextCharset charset);

// Appends `text`, written in `from`, as UTF-8. UTF-8 input is checked: each ill-formed sequence
// becomes U+FFFD.
void appendUtf8(std::string& out, std::string_view text, TextCharset from);
// Appends the UTF-8 `utf8` written in `to`; a character `to` has not, or an ill-formed sequence,
// becomes '?' (U+FFFD when `to` is UTF-8).
void appendFromUtf8(std::string& out, std::string_view utf8, TextCharset to);
// The number of characters of `utf8`, an ill-formed sequence counting as one: the width of the
// text in columns.
size_t utf8Length(std::string_view utf8);
// The number of bytes the first `characters` characters of `utf8` take (all of it when it has
// fewer): where to cut it without cutting a character.
size_t utf8Offset(std::string_view utf8, size_t characters);

}  // namespace corvane

#endif  // CORVANE_CHARSET_CONVERT_H_
