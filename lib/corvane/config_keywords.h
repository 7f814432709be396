// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The table of configuration keywords: every keyword, the field it sets, how its value is read,
// its bounds and its default. docs/configuration.md is checked against it.
#ifndef CORVANE_CONFIG_KEYWORDS_H_
#define CORVANE_CONFIG_KEYWORDS_H_

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "corvane/config.h"

namespace corvane {

class ConfigParser;
struct ConfigLine;

enum class KeywordScope {
  kGlobal,  // anywhere
  kLink,    // inside a Link block: sets a field of the current link
};

enum class ValueType {
  kString,          // one word
  kDirectory,       // one word; gets a trailing separator
  kPath,            // one word
  kInt,             // one decimal number within the keyword's bounds
  kFlag,            // yes/no/on/off/true/false/1/0; the bare keyword means yes
  kList,            // one or more words, added to the list; the keyword may be repeated
  kAddresses,       // one or more of our addresses
  kOurAddress,      // one of our addresses
  kFlavour,         // normal, hold, crash, direct or immediate
  kBaseDir,         // a directory, or the word "passthrough"
  kFreeSpace,       // a number of MiB, or a percentage ("5%")
  kDescCharset,     // a charset descriptions may be written in: CP437 or CP866
  kMessageCharset,  // a charset messages may be written in: CP437, CP866, LATIN-1 or UTF-8
  kStatement,       // a line with its own syntax, read by `statement`
};

using ConfigField =
    std::variant<std::monostate, std::string Config::*, int Config::*, FreeSpace Config::*,
                 TextCharset Config::*, std::optional<TextCharset> Config::*,
                 std::vector<std::string> Config::*, std::string Link::*, int Link::*,
                 unsigned Link::*, std::vector<std::string> Link::*, const Addr * Link::*>;

using StatementHandler = bool (*)(ConfigParser& parser, const ConfigLine& line, std::string* err);

struct Keyword {
  const char* name;
  KeywordScope scope;
  ValueType type;
  ConfigField field;
  long min = 0;
  long max = 0;
  const char* defaultText = "";  // as documented; "" when the setting is absent by default
  StatementHandler statement = nullptr;
};

std::span<const Keyword> configKeywords();
// Without regard to case; null when unknown.
const Keyword* findKeyword(std::string_view name);

// Reads the values of a non-statement keyword into its field.
bool applyKeyword(ConfigParser& parser, const Keyword& keyword, const ConfigLine& line,
                  std::string* err);

// Reads a flag word; false when it is none.
bool parseFlag(std::string_view word, int* value);
// Reads a decimal number within [min, max]; false when it is none or out of bounds.
bool parseBoundedInt(std::string_view word, long min, long max, long* value);

}  // namespace corvane

#endif  // CORVANE_CONFIG_KEYWORDS_H_
