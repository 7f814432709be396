// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/charset.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "corvane/config_keywords.h"
#include "corvane/config_words.h"

namespace corvane {

namespace {

// Loads byte translation tables from text files and recodes strings through them in place.
// getctab() fills a table from lines of two byte values, which parseByte() reads as decimal or 0x
// hex; intab then serves recoding to the internal charset and outtab to the transport charset. One
// byte always becomes one byte, so text keeps its length.
bool parseByte(const std::string& word, uint8_t* value) {
  long parsed = 0;
  bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  if (hex) {
    if (word.size() > 4 ||
        word.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) {
      return false;
    }
    parsed = std::strtol(word.c_str() + 2, nullptr, 16);
  } else if (!parseBoundedInt(word, 0, 255, &parsed)) {
    return false;
  }
  *value = static_cast<uint8_t>(parsed);
  return true;
}

void recode(const CharsetTable& table, std::string& text) {
  // Where char is signed, a byte from 0x80 up would be a negative index without the cast to
  // uint8_t.
  for (char& c : text) c = static_cast<char>(table.map[static_cast<uint8_t>(c)]);
}

}  // namespace

void initCharsets(Charsets& charsets) {
  charsets.intab = CharsetTable();
  charsets.outtab = CharsetTable();
}

int getctab(CharsetTable& table, const std::string& fileName, std::string* err) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    *err = fileName + ": " + std::strerror(errno) + "\n";
    return 1;
  }
  // Filled apart from `table`, which therefore keeps its old content when a later line turns out
  // to be bad.
  CharsetTable loaded;
  std::string line;
  unsigned number = 0;
  auto noVariables = [](std::string_view) { return std::optional<std::string>(); };
  while (std::getline(in, line)) {
    ++number;
    // The file is opened in binary mode, so a CRLF line still carries its CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<ConfigWord> words;
    WordError wordError;
    if (!splitConfigWords(line, noVariables, &words, &wordError)) {
      *err = fileName + ":" + std::to_string(number) + ": " + wordError.message + "\n";
      return 1;
    }
    if (words.empty()) continue;
    uint8_t from = 0, to = 0;
    if (words.size() != 2 || !parseByte(words[0].text, &from) || !parseByte(words[1].text, &to)) {
      *err = fileName + ":" + std::to_string(number) +
             ": expected two byte values (0 to 255 or 0x00 to 0xff): " + line + "\n";
      return 1;
    }
    // When two lines name the same source byte, the later one wins; bytes no line names keep their
    // default mapping.
    loaded.map[from] = to;
  }
  table = loaded;
  return 0;
}

void recodeToInternalCharset(const Charsets& charsets, std::string& text) {
  recode(charsets.intab, text);
}
void recodeToTransportCharset(const Charsets& charsets, std::string& text) {
  recode(charsets.outtab, text);
}
void doneCharsets(Charsets& charsets) {
  initCharsets(charsets);
}

}  // namespace corvane
