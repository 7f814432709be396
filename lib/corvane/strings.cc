// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace corvane {
namespace {

// Handles text byte by byte and folds only ASCII letters, so that case does not depend on the
// locale. The matching, comparing and case-changing functions rest on lower and upper. The
// printf-like functions all go through vxscatprintf, which tries appendPlain first and turns to
// vsnprintf for a format it declines; both append, so what the string already holds is kept.
// readLine stands apart and takes its text from a FILE.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool patimat(std::string_view name, std::string_view mask) {
  // Iterative match with one backtrack point: linear in practice, no recursion on hostile masks.
  size_t n = 0, m = 0;
  // `starMask` is the place of the last '*' passed, npos before there is one; `starName` is where
  // the text it covers ends for now.
  size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || lower(mask[m]) == lower(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      // The last '*' takes one more character and matching restarts behind it: "aab" against "*ab"
      // fails at the second 'a', then the '*' covers the first and the rest fits.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Mask characters still left here need text that the name does not have.
  return m == mask.size();
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

bool icontains(std::string_view text, std::string_view part) {
  auto it = std::search(text.begin(), text.end(), part.begin(), part.end(),
                        [](char x, char y) { return lower(x) == lower(y); });
  // For an empty `part` the search returns the beginning, which is also the end when `text` is
  // empty, so that case needs its own test.
  return it != text.end() || part.empty();
}

void strUpper(std::string& text) {
  for (char& c : text) c = upper(c);
}

void strLower(std::string& text) {
  for (char& c : text) c = lower(c);
}

std::string lowerCopy(std::string_view text) {
  std::string copy(text);
  strLower(copy);
  return copy;
}

void trimLine(std::string& line) {
  constexpr std::string_view kBlank = " \t\r\n";
  size_t end = line.find_last_not_of(kBlank);
  // A line of blanks is emptied here, so the search for the first character to keep, below, cannot
  // fail.
  if (end == std::string::npos) {
    line.clear();
    return;
  }
  line.erase(end + 1);
  line.erase(0, line.find_first_not_of(kBlank));
}

std::string_view stripLeadingChars(std::string_view text, std::string_view set) {
  size_t start = text.find_first_not_of(set);
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

namespace {

template <typename Number>
void appendDecimal(std::string* text, Number value) {
  // Filled from the end backwards; even a 64-bit value needs no more than 20 characters with its
  // sign.
  char digits[24];
  char* end = digits + sizeof digits;
  char* at = end;
  bool negative = value < 0;
  do {
    // The remainder of a negative value is negative, -37 % 10 being -7, so each digit is negated
    // by itself. Negating the whole value would overflow for the lowest int.
    int digit = static_cast<int>(value % 10);
    *--at = static_cast<char>('0' + (negative ? -digit : digit));
    value /= 10;
  } while (value != 0);
  if (negative) *--at = '-';
  text->append(at, static_cast<size_t>(end - at));
}

// Appends the text when every conversion of `format` is a plain %s, %d, %u, %c or %%, as most
// log lines' are; false, with nothing appended, for anything else (flags, a width, a length),
// which vsnprintf does. Taking printf's general path cost most of a log line's time.
bool appendPlain(std::string* text, const char* format, va_list args) {
  // Checks the whole format before appending. Moving on by two skips the character after the '%',
  // so "%%d" is a percent sign and a plain d.
  for (const char* at = std::strchr(format, '%'); at; at = std::strchr(at + 2, '%')) {
    // strchr also finds the NUL that ends the set, so a '%' at the end of the format needs its own
    // test.
    if (at[1] == '\0' || !std::strchr("sduc%", at[1])) return false;
  }
  va_list copy;
  va_copy(copy, args);
  for (const char* at = format; *at;) {
    const char* percent = std::strchr(at, '%');
    if (!percent) {
      text->append(at);
      break;
    }
    text->append(at, static_cast<size_t>(percent - at));
    switch (percent[1]) {
      case 's': {
        const char* value = va_arg(copy, const char*);
        text->append(value ? value : "(null)");
        break;
      }
      case 'd':
        appendDecimal(text, va_arg(copy, int));
        break;
      case 'u':
        appendDecimal(text, va_arg(copy, unsigned));
        break;
      case 'c':
        text->push_back(static_cast<char>(va_arg(copy, int)));
        break;
      default:
        text->push_back('%');
    }
    at = percent + 2;
  }
  va_end(copy);
  return true;
}

}  // namespace

void vxscatprintf(std::string* text, const char* format, va_list args) {
  if (appendPlain(text, format, args)) return;
  // One pass for a short text (most are), a second only for a longer one.
  char shortText[256];
  va_list copy;
  // vsnprintf uses up the list it is given, so the first pass takes a copy and leaves `args` for
  // the second.
  va_copy(copy, args);
  int length = std::vsnprintf(shortText, sizeof shortText, format, copy);
  va_end(copy);
  // A negative length is a formatting error and 0 an empty result; either way `text` stays as it
  // was.
  if (length <= 0) return;
  // The length leaves out the NUL, so 255 characters fit the buffer and 256 do not.
  if (static_cast<size_t>(length) < sizeof shortText) {
    text->append(shortText, static_cast<size_t>(length));
    return;
  }
  size_t old = text->size();
  // The extra byte is room for the NUL, which the last resize drops again.
  text->resize(old + static_cast<size_t>(length) + 1);
  std::vsnprintf(text->data() + old, static_cast<size_t>(length) + 1, format, args);
  text->resize(old + static_cast<size_t>(length));
}

std::string strprintf(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  vxscatprintf(&text, format, args);
  va_end(args);
  return text;
}

void xscatprintf(std::string* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vxscatprintf(text, format, args);
  va_end(args);
}

std::optional<std::string> readLine(std::FILE* file) {
  std::string line;
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  // An empty line gives an empty string, as its newline sets `any`; nullopt means that not one
  // byte could be read.
  if (!any) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace corvane
