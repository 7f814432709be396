// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Splits one configuration line into words: blanks and tabs separate words, double quotes keep
// blanks inside a word ("" inside quotes is a literal quote), "#" at the start of a word begins a
// comment, and $NAME or ${NAME} expands a variable ("$$" is a literal "$"). Expanded text is never
// split again.
#ifndef CORVANE_CONFIG_WORDS_H_
#define CORVANE_CONFIG_WORDS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct ConfigWord {
  std::string text;
  size_t column = 0;  // of the word's first character in the line, from 0
};

using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct WordError {
  size_t column = 0;
  std::string message;
};

// What the words of one line may expand to: far more than any line needs, little enough that
// variables set from variables cannot make a line of gigabytes.
constexpr size_t kMaxExpandedLine = 64 << 10;

// False with `error` set for an unterminated quote, a bad "${", an undefined variable or a line
// that expands to more than kMaxExpandedLine bytes.
bool splitConfigWords(std::string_view line, const VariableLookup& lookup,
                      std::vector<ConfigWord>* words, WordError* error);

// The word `value` as a configuration line must hold it so that splitConfigWords gives back
// exactly `value`: as it is when nothing in it is special, else in double quotes with "$" and '"'
// doubled. Nothing when `value` holds a character no configuration line can (a control
// character other than the tab).
std::optional<std::string> quoteConfigWord(std::string_view value);

// A configuration line of `words`, each quoted as quoteConfigWord does and separated by one
// blank; nothing when a word cannot be written.
std::optional<std::string> configLineOf(const std::vector<std::string>& words);

// Where the line's comment begins ("#" at the start of a word, outside quotes), or npos.
size_t commentColumn(std::string_view line);

}  // namespace corvane

#endif  // CORVANE_CONFIG_WORDS_H_
