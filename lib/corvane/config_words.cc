// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_words.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace corvane {
namespace {

// What each byte is to the splitter, looked up once per byte: a hub's configuration is tens of
// megabytes.
enum : uint8_t { kBlankChar = 1, kQuoteChar = 2, kDollarChar = 4 };
// All other bytes are 0, "#" among them: it matters only where a word begins, and splitConfigWords
// tests for it there.
constexpr std::array<uint8_t, 256> kCharClass = [] {
  std::array<uint8_t, 256> table{};
  table[' '] = table['\t'] = kBlankChar;
  table['"'] = kQuoteChar;
  table['$'] = kDollarChar;
  return table;
}();

uint8_t classOf(char c) {
  // Where char is signed, a byte such as 0xE9 would otherwise index the table at -23.
  return kCharClass[static_cast<unsigned char>(c)];
}

bool isBlank(char c) {
  return classOf(c) & kBlankChar;
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Expands the variable reference at line[*pos] == '$' into `out` and advances *pos past it.
bool expandVariable(std::string_view line, size_t* pos, const VariableLookup& lookup,
                    std::string* out, WordError* error) {
  size_t start = *pos;
  size_t i = start + 1;
  if (i < line.size() && line[i] == '$') {
    out->push_back('$');
    *pos = i + 1;
    return true;
  }
  std::string_view name;
  if (i < line.size() && line[i] == '{') {
    size_t close = line.find('}', i + 1);
    if (close == std::string_view::npos) {
      *error = {start, "unterminated \"${\""};
      return false;
    }
    // Braces allow any characters in a name and end it where a letter follows: "${a}b" looks up
    // "a" and leaves pos at 4, on the "b".
    name = line.substr(i + 1, close - i - 1);
    *pos = close + 1;
    if (name.empty()) {
      *error = {start, "empty variable name"};
      return false;
    }
  } else {
    size_t end = i;
    while (end < line.size() && isNameChar(line[end])) ++end;
    if (end == i) {  // a lone "$" stands for itself
      out->push_back('$');
      *pos = i;
      return true;
    }
    name = line.substr(i, end - i);
    *pos = end;
  }
  std::optional<std::string> value = lookup(name);
  if (!value) {
    *error = {start, "undefined variable \"" + std::string(name) + "\""};
    return false;
  }
  // Written as a subtraction so that no sum can overflow; std::min keeps it from going below zero
  // when literal text has already passed the limit. With 65000 bytes in `out`, 536 are left and a
  // value of 600 is refused.
  if (value->size() > kMaxExpandedLine - std::min(out->size(), kMaxExpandedLine)) {
    *error = {start,
              "the line expands to more than " + std::to_string(kMaxExpandedLine) + " bytes"};
    return false;
  }
  *out += *value;
  return true;
}

}  // namespace

bool splitConfigWords(std::string_view line, const VariableLookup& lookup,
                      std::vector<ConfigWord>* words, WordError* error) {
  // The words already in `words` are written over, so that a reader splitting line after line
  // into the same vector reuses their buffers.
  size_t count = 0;
  // Every return goes through this, so that words left over from a longer previous line are cut
  // off, after an error too.
  auto finish = [&](bool ok) {
    words->resize(count);
    return ok;
  };
  size_t pos = 0;
  size_t expanded = 0;
  while (true) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    // Tested on the raw line and only between words: "a#b" is one word, and a "#" that comes from
    // a variable never starts a comment.
    if (pos >= line.size() || line[pos] == '#') return finish(true);
    if (count == words->size()) words->emplace_back();
    ConfigWord& word = (*words)[count++];
    word.text.clear();
    word.column = pos;
    bool inQuotes = false;
    size_t quoteStart = 0;
    // Quotes may open and close inside a word: a" b"c gives the single word "a bc".
    while (pos < line.size() && (inQuotes || !isBlank(line[pos]))) {
      char c = line[pos];
      // Must come before the plain quote case. Outside quotes, "" opens and closes at once and
      // yields an empty word.
      if (c == '"' && inQuotes && pos + 1 < line.size() && line[pos + 1] == '"') {
        word.text.push_back('"');
        pos += 2;
      } else if (c == '"') {
        inQuotes = !inQuotes;
        quoteStart = pos;
        ++pos;
      } else if (c == '$') {
        if (!expandVariable(line, &pos, lookup, &word.text, error)) return finish(false);
      } else {
        // Copies a run of ordinary bytes in one append. The run is never empty, since the loop
        // condition and the branches above have ruled out every stop byte at pos.
        const uint8_t stop =
            inQuotes ? kQuoteChar | kDollarChar : kBlankChar | kQuoteChar | kDollarChar;
        size_t run = pos;
        while (run < line.size() && !(classOf(line[run]) & stop)) ++run;
        word.text.append(line.data() + pos, run - pos);
        pos = run;
      }
    }
    if (inQuotes) {
      *error = {quoteStart, "unterminated quote"};
      return finish(false);
    }
    expanded += word.text.size();
    // expandVariable limits only the word it writes to; this limits the sum over the line, literal
    // text included.
    if (expanded > kMaxExpandedLine) {
      *error = {word.column,
                "the line expands to more than " + std::to_string(kMaxExpandedLine) + " bytes"};
      return finish(false);
    }
  }
}

std::optional<std::string> quoteConfigWord(std::string_view value) {
  // An empty value must be quoted or it would vanish from the line, and a leading "#" would start
  // a comment.
  bool special = value.empty() || value[0] == '#';
  for (char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t') return std::nullopt;
    if (isBlank(c) || c == '"' || c == '$') special = true;
  }
  if (!special) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '$') quoted.push_back(c);
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::optional<std::string> configLineOf(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    std::optional<std::string> quoted = quoteConfigWord(word);
    if (!quoted) return std::nullopt;
    // An empty line means the first word, because a quoted word is never empty: even an empty
    // value becomes two quotes.
    if (!line.empty()) line.push_back(' ');
    line += *quoted;
  }
  return line;
}

size_t commentColumn(std::string_view line) {
  bool inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // A doubled quote flips the state twice and so leaves it unchanged, which is why it needs no
    // case of its own.
    if (line[i] == '"') inQuotes = !inQuotes;
    if (!inQuotes && line[i] == '#' && (i == 0 || isBlank(line[i - 1]))) return i;
  }
  return std::string_view::npos;
}

}  // namespace corvane
