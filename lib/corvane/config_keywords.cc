// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_keywords.h"

#include <charconv>
#include <limits>
#include <unordered_map>

#include "corvane/area_charset.h"
#include "corvane/config_parser.h"
#include "corvane/config_statements.h"
#include "corvane/paths.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

using S = KeywordScope;
using T = ValueType;
// These two serve both as limits that keep a parsed long within an int and as marks for an open
// bound, which boundsText() leaves out of its message. A keyword whose real limit happened to
// equal one of them would be described as unbounded on that side.
constexpr long kIntMax = std::numeric_limits<int>::max();
constexpr long kIntMin = std::numeric_limits<int>::min();

// clang-format off
const Keyword kKeywords[] = {
  // Our system.
  {"address", S::kGlobal, T::kAddresses, {}, 0, 0, ""},
  {"sysopName", S::kGlobal, T::kString, &Config::sysopName, 0, 0, "Sysop"},
  {"originLine", S::kGlobal, T::kString, &Config::originLine, 0, 0, ""},
  // Directories and files.
  {"inboundDir", S::kGlobal, T::kDirectory, &Config::inboundDir, 0, 0, ""},
  {"protectedInboundDir", S::kGlobal, T::kDirectory, &Config::protectedInboundDir, 0, 0, ""},
  {"localInboundDir", S::kGlobal, T::kDirectory, &Config::localInboundDir, 0, 0, ""},
  {"busyBaseDir", S::kGlobal, T::kDirectory, &Config::busyBaseDir, 0, 0, ""},
  {"busyDir", S::kGlobal, T::kDirectory, &Config::busyDir, 0, 0, ""},
  {"stateDir", S::kGlobal, T::kDirectory, &Config::stateDir, 0, 0, ""},
  {"extractDir", S::kGlobal, T::kDirectory, &Config::extractDir, 0, 0, ""},
  {"logFileDir", S::kGlobal, T::kDirectory, &Config::logFileDir, 0, 0, ""},
  {"ticOutDir", S::kGlobal, T::kDirectory, &Config::ticOutDir, 0, 0, ""},
  {"fileAreaBaseDir", S::kGlobal, T::kDirectory, &Config::fileAreaBaseDir, 0, 0, ""},
  {"passFileAreaDir", S::kGlobal, T::kDirectory, &Config::passFileAreaDir, 0, 0, ""},
  {"robotHelpFile", S::kGlobal, T::kPath, &Config::robotHelpFile, 0, 0, ""},
  {"postedAreasLog", S::kGlobal, T::kPath, &Config::postedAreasLog, 0, 0, ""},
  {"lockFile", S::kGlobal, T::kPath, &Config::lockFile, 0, 0, ""},
  {"advisoryLock", S::kGlobal, T::kFlag, &Config::advisoryLock, 0, 1, "no"},
  {"lockWait", S::kGlobal, T::kInt, &Config::lockWait, 0, 86400, "0"},
  {"syncWrites", S::kGlobal, T::kFlag, &Config::syncWrites, 0, 1, "yes"},
  {"syncEachFile", S::kGlobal, T::kFlag, &Config::syncEachFile, 0, 1, "no"},
  {"minFreeSpace", S::kGlobal, T::kFreeSpace, &Config::minFreeSpace, 0, 0, "0"},
  {"outbound", S::kGlobal, T::kDirectory, &Config::outbound, 0, 0, ""},
  {"fileBoxesDir", S::kGlobal, T::kDirectory, &Config::fileBoxesDir, 0, 0, ""},
  {"inCharsetTable", S::kGlobal, T::kPath, &Config::inCharsetTable, 0, 0, ""},
  {"outCharsetTable", S::kGlobal, T::kPath, &Config::outCharsetTable, 0, 0, ""},
  // Log.
  {"logLevels", S::kGlobal, T::kString, &Config::logLevels, 0, 0, "*"},
  {"screenLogLevels", S::kGlobal, T::kString, &Config::screenLogLevels, 0, 0, "19"},
  {"logEchoToScreen", S::kGlobal, T::kFlag, &Config::logEchoToScreen, 0, 1, "no"},
  // Tossing and forwarding.
  {"maxTicLineLength", S::kGlobal, T::kInt, &Config::maxTicLineLength, 0, kIntMax, "0"},
  {"ticDirPerLink", S::kGlobal, T::kFlag, &Config::ticDirPerLink, 0, 1, "no"},
  {"longNameCase", S::kGlobal, T::kInt, &Config::longNameCase, 0, 2, "2"},
  {"shortNameCase", S::kGlobal, T::kInt, &Config::shortNameCase, 0, 2, "2"},
  {"descFileName", S::kGlobal, T::kString, &Config::descFileName, 0, 0, ""},
  {"descCharset", S::kGlobal, T::kDescCharset, &Config::descCharset, 0, 0, "CP437"},
  {"newAreaNameCase", S::kGlobal, T::kInt, &Config::newAreaNameCase, 0, 1, "0"},
  {"newAreaDirCase", S::kGlobal, T::kInt, &Config::newAreaDirCase, 0, 1, "0"},
  {"keepRequestedAreas", S::kGlobal, T::kFlag, &Config::keepRequestedAreas, 0, 1, "no"},
  {"dupeHistory", S::kGlobal, T::kInt, &Config::dupeHistory, 0, 36500, "0"},
  {"dupeBase", S::kGlobal, T::kPath, &Config::dupeBase, 0, 0, ""},
  {"scanCommand", S::kGlobal, T::kString, &Config::scanCommand, 0, 0, ""},
  {"scanTimeout", S::kGlobal, T::kInt, &Config::scanTimeout, 1, 86400, "300"},
  {"scanHatched", S::kGlobal, T::kFlag, &Config::scanHatched, 0, 1, "no"},
  {"quarantineDir", S::kGlobal, T::kDirectory, &Config::quarantineDir, 0, 0, ""},
  // Purging.
  {"purgeDays", S::kGlobal, T::kInt, &Config::purgeDays, 0, 36500, "0"},
  {"purgeKeep", S::kGlobal, T::kInt, &Config::purgeKeep, 0, kIntMax, "0"},
  {"refusedDays", S::kGlobal, T::kInt, &Config::refusedDays, 0, 36500, "0"},
  {"refusedDir", S::kGlobal, T::kDirectory, &Config::refusedDir, 0, 0, ""},
  {"purgeRefusedOnToss", S::kGlobal, T::kFlag, &Config::purgeRefusedOnToss, 0, 1, "no"},
  // Statistics.
  {"statsDays", S::kGlobal, T::kInt, &Config::statsDays, 0, 36500, "400"},
  // File lists.
  {"filelistYearDigits", S::kGlobal, T::kInt, &Config::filelistYearDigits, 2, 4, "2"},
  {"htmlFilesPerPage", S::kGlobal, T::kInt, &Config::htmlFilesPerPage, 1, 100000, "200"},
  // files.bbs.
  {"descIndent", S::kGlobal, T::kInt, &Config::descIndent, 0, 255, "0"},
  {"descPrefix", S::kGlobal, T::kString, &Config::descPrefix, 0, 0, ""},
  {"downloadCounter", S::kGlobal, T::kFlag, &Config::downloadCounter, 0, 1, "no"},
  {"downloadCounterDigits", S::kGlobal, T::kInt, &Config::downloadCounterDigits, 0, 9, "2"},
  // Announcements and messages.
  {"announceArea", S::kGlobal, T::kString, &Config::announceArea, 0, 0, ""},
  {"msgIdFile", S::kGlobal, T::kPath, &Config::msgIdFile, 0, 0, ""},
  {"messageCharset", S::kGlobal, T::kMessageCharset, &Config::messageCharset, 0, 0, ""},
  {"reportOrigin", S::kGlobal, T::kFlag, &Config::reportOrigin, 0, 1, "no"},
  {"newFilesTemplate", S::kGlobal, T::kPath, &Config::newFilesTemplate, 0, 0, ""},
  {"newAreaTemplate", S::kGlobal, T::kPath, &Config::newAreaTemplate, 0, 0, ""},
  {"kludgeOption", S::kGlobal, T::kInt, &Config::kludgeOption, kIntMin, kIntMax, "0"},
  {"messageOption", S::kGlobal, T::kInt, &Config::messageOption, kIntMin, kIntMax, "0"},
  {"commandLineMessageOption", S::kGlobal, T::kInt, &Config::commandLineMessageOption,
   kIntMin, kIntMax, "0"},
  // The robot.
  {"robotArea", S::kGlobal, T::kString, &Config::robotArea, 0, 0, ""},
  {"killRobotRequests", S::kGlobal, T::kFlag, &Config::killRobotRequests, 0, 1, "no"},
  {"publicGroups", S::kGlobal, T::kList, &Config::publicGroups, 0, 0, ""},
  // Statements.
  {"Link", S::kGlobal, T::kStatement, {}, 0, 0, "", statementLink},
  {"FileArea", S::kGlobal, T::kStatement, {}, 0, 0, "", statementFileArea},
  {"BbsArea", S::kGlobal, T::kStatement, {}, 0, 0, "", statementBbsArea},
  {"NetmailArea", S::kGlobal, T::kStatement, {}, 0, 0, "", statementNetmailArea},
  {"EchoArea", S::kGlobal, T::kStatement, {}, 0, 0, "", statementEchoArea},
  {"BadArea", S::kGlobal, T::kStatement, {}, 0, 0, "", statementBadArea},
  {"Unpacker", S::kGlobal, T::kStatement, {}, 0, 0, "", statementUnpacker},
  {"FileCommand", S::kGlobal, T::kStatement, {}, 0, 0, "", statementFileCommand},
  {"TicCopy", S::kGlobal, T::kStatement, {}, 0, 0, "", statementTicCopy},
  // Inside a Link block.
  {"name", S::kLink, T::kString, &Link::name, 0, 0, "Sysop"},
  {"ourAddress", S::kLink, T::kOurAddress, &Link::ourAddress, 0, 0, ""},
  {"ticPassword", S::kLink, T::kString, &Link::ticPassword, 0, 0, ""},
  {"robotPassword", S::kLink, T::kString, &Link::robotPassword, 0, 0, ""},
  {"robotAccess", S::kLink, T::kFlag, &Link::robotAccess, 0, 1, "yes"},
  {"robotName", S::kLink, T::kString, &Link::robotName, 0, 0, "filefix"},
  {"commandLineRobotName", S::kLink, T::kString, &Link::commandLineRobotName, 0, 0, "Filefix"},
  {"level", S::kLink, T::kInt, &Link::level, 0, kIntMax, "0"},
  {"fileFlavour", S::kLink, T::kFlavour, &Link::fileFlavour, 0, 0, "normal"},
  {"pauseFlags", S::kLink, T::kInt, &Link::pauseFlags, 0, kIntMax, "0"},
  {"useFileBox", S::kLink, T::kFlag, &Link::useFileBox, 0, 1, "no"},
  {"fileBox", S::kLink, T::kDirectory, &Link::fileBox, 0, 0, ""},
  {"sendWithoutTic", S::kLink, T::kFlag, &Link::sendWithoutTic, 0, 1, "no"},
  {"shortNamesOnly", S::kLink, T::kFlag, &Link::shortNamesOnly, 0, 1, "no"},
  {"tolerantTic", S::kLink, T::kFlag, &Link::tolerantTic, 0, 1, "no"},
  {"dropUnreceivedTics", S::kLink, T::kFlag, &Link::dropUnreceivedTics, 0, 1, "no"},
  {"forwardForeignTics", S::kLink, T::kInt, &Link::forwardForeignTics, 0, 2, "0"},
  {"accessGroups", S::kLink, T::kList, &Link::accessGroups, 0, 0, ""},
  {"linkGroup", S::kLink, T::kString, &Link::linkGroup, 0, 0, ""},
  {"exportDefault", S::kLink, T::kFlag, &Link::exportDefault, 0, 1, "yes"},
  {"importDefault", S::kLink, T::kFlag, &Link::importDefault, 0, 1, "yes"},
  {"mandatoryDefault", S::kLink, T::kFlag, &Link::mandatoryDefault, 0, 1, "no"},
  {"defaultRightsGroups", S::kLink, T::kList, &Link::defaultRightsGroups, 0, 0, ""},
  {"autoCreate", S::kLink, T::kFlag, &Link::autoCreate, 0, 1, "no"},
  {"autoCreateFile", S::kLink, T::kPath, &Link::autoCreateFile, 0, 0, ""},
  {"autoCreateDefaults", S::kLink, T::kString, &Link::autoCreateDefaults, 0, 0, ""},
  {"autoCreateBaseDir", S::kLink, T::kBaseDir, &Link::autoCreateBaseDir, 0, 0, ""},
  {"autoCreateNestedDirs", S::kLink, T::kFlag, &Link::autoCreateNestedDirs, 0, 1, "no"},
  {"forwardRequests", S::kLink, T::kFlag, &Link::forwardRequests, 0, 1, "no"},
  {"denyForwardRequests", S::kLink, T::kFlag, &Link::denyForwardRequests, 0, 1, "no"},
  {"forwardFileRequestFile", S::kLink, T::kPath, &Link::forwardFileRequestFile, 0, 0, ""},
  {"forwardRequestPriority", S::kLink, T::kInt, &Link::forwardRequestPriority, 0, kIntMax, "0"},
};
// clang-format on

const char* const kFlavourNames[] = {"normal", "hold", "crash", "direct", "immediate"};

// The type of the member pointer in the keyword table picks the overload, so storing code need not
// know whether a value belongs to the whole configuration or to one link.
template <typename Value>
Value& fieldOf(ConfigParser& parser, Value Config::*member) {
  return parser.config.*member;
}
// Dereferences currentLink without a check, so a keyword with a Link field may be applied only
// while the parser has a current link.
template <typename Value>
Value& fieldOf(ConfigParser& parser, Value Link::*member) {
  return parser.currentLink->*member;
}

// Sets `field` to `value` when the field has that type.
template <typename Value>
void store(ConfigParser& parser, const ConfigField& field, Value value) {
  // The lambda is compiled for every alternative of ConfigField, including those `value` cannot be
  // assigned to; the `if constexpr` tests drop these. std::monostate stands for a keyword without
  // a field, such as "address" or "FileArea", and stores nothing.
  std::visit(
      [&](auto member) {
        if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
          auto& target = fieldOf(parser, member);
          // The types must be identical; there is no conversion. A mismatch is silently ignored,
          // which lets a caller offer the same value in two types and have only the fitting one
          // stored. It also means that a table entry whose field type does not suit its value type
          // would compile and never be set.
          if constexpr (std::is_same_v<std::decay_t<decltype(target)>, Value>) {
            target = std::move(value);
          }
        }
      },
      field);
}

// Adds to the list where store() would replace it, so several words on one line and several lines
// of the same keyword all accumulate. Fields other than a vector of strings are left alone.
void appendList(ConfigParser& parser, const ConfigField& field, std::string value) {
  std::visit(
      [&](auto member) {
        if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
          auto& target = fieldOf(parser, member);
          if constexpr (std::is_same_v<std::decay_t<decltype(target)>, std::vector<std::string>>) {
            target.push_back(std::move(value));
          }
        }
      },
      field);
}

std::string boundsText(const Keyword& k) {
  // The lower bound is tested first because some entries, such as kludgeOption, are open on both
  // sides; otherwise they would be described as at least the smallest int. "level" gives "a number
  // of at least 0" and scanTimeout "a number from 1 to 86400".
  if (k.min == kIntMin) return "a number";
  if (k.max == kIntMax) return "a number of at least " + std::to_string(k.min);
  return "a number from " + std::to_string(k.min) + " to " + std::to_string(k.max);
}

// Checks how many values the keyword got; `min`/`max` count the words after the keyword.
bool checkValueCount(ConfigParser& parser, const ConfigLine& line, size_t min, size_t max,
                     std::string* err) {
  // words[0] is the keyword itself, so the line must have at least one word; with none the
  // subtraction would wrap around.
  size_t values = line.words.size() - 1;
  // The error is placed at the index just past the last word, where the missing value would have
  // been.
  if (values < min) {
    *err = parser.error(line.words.size(), "missing value for \"" + line.words[0].text + "\"");
    return false;
  }
  // The error points at the first surplus word: with `max` 1 and the line "sysopName Ivan Petrov"
  // that is index 2. A `max` of SIZE_MAX means no limit; the comparison is then never true, so max
  // + 1 is not computed.
  if (values > max) {
    *err = parser.error(max + 1, "unexpected word after the value of \"" + line.words[0].text +
                                     "\" (quote values with blanks)");
    return false;
  }
  return true;
}

// One keyword line being applied: what each kind of value needs to read and store its words.
struct KeywordLine {
  ConfigParser& parser;
  const Keyword& k;
  const ConfigLine& line;
  std::string* err;

  const std::vector<ConfigWord>& words() const { return line.words; }
  bool valueCount(size_t min, size_t max) const {
    return checkValueCount(parser, line, min, max, err);
  }
  // Always returns false, so that a caller can report and leave in one statement. `index` counts
  // the keyword as 0, which makes 1 the first value.
  bool badValue(size_t index, const std::string& expected) const {
    const std::vector<ConfigWord>& w = line.words;
    *err = parser.error(index, "bad value \"" + w[index].text + "\" for \"" + w[0].text +
                                   "\": expected " + expected);
    return false;
  }
};

// Handles strings, paths and directories, which differ only in how the word is adjusted before it
// is stored. A plain string is kept exactly as the parser delivered it.
bool applyText(const KeywordLine& l) {
  if (!l.valueCount(1, 1)) return false;
  std::string value = l.words()[1].text;
  if (l.k.type == T::kDirectory) {
    // Only a directory refuses the empty word, and does so before a separator is added to it. An
    // empty string or path is accepted, so a line can set such a field to "".
    if (value.empty()) return l.badValue(1, "a directory");
    addTrailingSeparator(value);
  } else if (l.k.type == T::kPath) {
    usePlatformSeparators(value);
  }
  store(l.parser, l.k.field, std::move(value));
  return true;
}

bool applyBaseDir(const KeywordLine& l) {
  if (!l.valueCount(1, 1)) return false;
  std::string value = l.words()[1].text;
  if (value.empty()) return l.badValue(1, "a directory or \"passthrough\"");
  // Tested before the separator is added, as "passthrough" is a marker and not a directory. Any
  // letter case is accepted but one spelling is stored: "PassThrough" becomes "passthrough".
  if (iequals(value, "passthrough")) {
    value = "passthrough";
  } else {
    addTrailingSeparator(value);
  }
  store(l.parser, l.k.field, std::move(value));
  return true;
}

bool applyInt(const KeywordLine& l) {
  if (!l.valueCount(1, 1)) return false;
  long value = 0;
  // The limits come from the table entry, so a new numeric keyword needs no code here. The entry's
  // limits must lie within int for the casts below to keep the value.
  if (!parseBoundedInt(l.words()[1].text, l.k.min, l.k.max, &value)) {
    return l.badValue(1, boundsText(l.k));
  }
  // The field is either int or unsigned; store() acts only on an exact type match, so one of these
  // two calls takes effect. In an unsigned field a negative number that the limits allow would
  // wrap around.
  store(l.parser, l.k.field, static_cast<int>(value));
  store(l.parser, l.k.field, static_cast<unsigned>(value));
  return true;
}

bool applyFlag(const KeywordLine& l) {
  // The value may be left out: "advisoryLock" alone means the same as "advisoryLock yes".
  if (!l.valueCount(0, 1)) return false;
  int value = 1;
  // The size is tested first, since words()[1] does not exist for a bare keyword; `value` then
  // keeps its 1.
  if (l.words().size() == 2 && !parseFlag(l.words()[1].text, &value)) {
    return l.badValue(1, "yes or no");
  }
  store(l.parser, l.k.field, value);
  return true;
}

bool applyFlavour(const KeywordLine& l) {
  if (!l.valueCount(1, 1)) return false;
  // The position in kFlavourNames is the stored value, so "Crash" gives 2. Reordering the names or
  // inserting one in the middle would change the numbers that the rest of the program gets.
  for (int i = 0; i < static_cast<int>(std::size(kFlavourNames)); ++i) {
    if (iequals(l.words()[1].text, kFlavourNames[i])) {
      store(l.parser, l.k.field, i);
      return true;
    }
  }
  return l.badValue(1, "normal, hold, crash, direct or immediate");
}

// Takes two notations for one field: "5%" sets percent to 5, and "200" sets mebibytes to 200. Only
// the member that was written is assigned; the other keeps the default of FreeSpace.
bool applyFreeSpace(const KeywordLine& l) {
  if (!l.valueCount(1, 1)) return false;
  // A view of the word, so cutting off the percent sign leaves the word itself whole and the error
  // message still quotes it as written.
  std::string_view text = l.words()[1].text;
  // The test for an empty word has to come first, as back() is undefined on an empty view.
  const bool percent = !text.empty() && text.back() == '%';
  if (percent) text.remove_suffix(1);
  long value = 0;
  FreeSpace space;
  if (percent) {
    // 100% is out of range. A lone "%" leaves an empty text, which parseBoundedInt() refuses.
    if (!parseBoundedInt(text, 0, 99, &value)) return l.badValue(1, "a percentage from 0% to 99%");
    space.percent = static_cast<int>(value);
  } else {
    if (!parseBoundedInt(text, 0, kIntMax, &value)) {
      return l.badValue(1, "a number of MiB or a percentage such as 5%");
    }
    // The lower limit of 0 has already excluded negative numbers, which this cast would turn into
    // huge ones.
    space.mebibytes = static_cast<uint64_t>(value);
  }
  store(l.parser, l.k.field, space);
  return true;
}

bool applyCharset(const KeywordLine& l) {
  if (!l.valueCount(1, 1)) return false;
  // The two value types differ in which names they accept. The same choice also supplies the list
  // of names for the error message, so the message matches what was tried.
  const CharsetChoice& choice =
      l.k.type == T::kDescCharset ? kDescriptionCharsets : kMessageCharsets;
  std::optional<TextCharset> charset = choice.byName(l.words()[1].text);
  if (!charset) return l.badValue(1, choice.names);
  // One field type is a plain TextCharset and the other an optional one, which can also say that
  // nothing was set. As in applyInt(), only the call whose type matches the field stores anything.
  store(l.parser, l.k.field, *charset);
  store(l.parser, l.k.field, charset);
  return true;
}

bool applyList(const KeywordLine& l) {
  // At least one word is required, so a list keyword standing alone is an error and not a way to
  // empty the list.
  if (!l.valueCount(1, SIZE_MAX)) return false;
  for (size_t i = 1; i < l.words().size(); ++i) appendList(l.parser, l.k.field, l.words()[i].text);
  return true;
}

// Addresses are added one at a time, so those before a bad word are already in the configuration
// when the function fails: "address 2:5020/1 x" adds the first and then reports word 2.
bool applyAddresses(const KeywordLine& l) {
  if (!l.valueCount(1, SIZE_MAX)) return false;
  for (size_t i = 1; i < l.words().size(); ++i) {
    Addr address;
    if (!string2addr(l.words()[i].text, &address)) {
      return l.badValue(i, "an address such as 2:5020/1");
    }
    l.parser.config.addresses.push_back(std::move(address));
    // Passes a pointer to the stored element, not to the local `address`, which has been moved
    // from and ends with this round of the loop. The word index goes along with it.
    l.parser.addOurAddress(&l.parser.config.addresses.back(), i);
  }
  return true;
}

bool applyOurAddress(const KeywordLine& l) {
  if (!l.valueCount(1, 1)) return false;
  Addr address;
  if (!string2addr(l.words()[1].text, &address)) {
    return l.badValue(1, "an address such as 2:5020/1");
  }
  // Nothing is stored here: the parser gets the place of the link's pointer together with the
  // parsed address. std::get throws if the field has another type, so a table entry of this value
  // type must name a `const Addr*` member of Link.
  l.parser.referOurAddress(&(l.parser.currentLink->*std::get<const Addr * Link::*>(l.k.field)),
                           address, 1);
  return true;
}

}  // namespace

// The span refers to a table with static storage, so callers may keep it, and pointers to its
// entries, for as long as the program runs.
std::span<const Keyword> configKeywords() {
  return kKeywords;
}

// Ignores letter case by lowering both the stored names and the one looked up, so "PAUSEFLAGS"
// finds pauseFlags. The scope is not part of the key: the caller gets the entry whether or not it
// fits the place where the word was found, and can read the scope from it.
const Keyword* findKeyword(std::string_view name) {
  // Built on the first call and then only read; C++ guarantees that the initialisation of a static
  // local runs once even when threads arrive together.
  static const std::unordered_map<std::string, const Keyword*> byName = [] {
    std::unordered_map<std::string, const Keyword*> map;
    // `k` has to be a reference, because its address is kept and must lead into the table.
    // emplace() keeps the first of two equal names, so a name may be used once over all scopes,
    // with letter case disregarded.
    for (const Keyword& k : kKeywords) map.emplace(lowerCopy(k.name), &k);
    return map;
  }();
  auto it = byName.find(lowerCopy(name));
  return it == byName.end() ? nullptr : it->second;
}

// Accepts exactly the listed words in any letter case. For anything else, including the empty
// word, it returns false and leaves `*value` alone, so a caller's default survives.
bool parseFlag(std::string_view word, int* value) {
  for (const char* yes : {"yes", "on", "true", "1"}) {
    if (iequals(word, yes)) return *value = 1, true;
  }
  for (const char* no : {"no", "off", "false", "0"}) {
    if (iequals(word, no)) return *value = 0, true;
  }
  return false;
}

bool parseBoundedInt(std::string_view word, long min, long max, long* value) {
  long parsed = 0;
  // from_chars ignores the locale and accepts neither leading blanks nor a "+", so " 5" and "+5"
  // are refused while "-5" parses.
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), parsed);
  // The whole word has to be used up: for "12x" the parse succeeds but stops at the "x". A number
  // too large for a long is reported through `ec`.
  if (ec != std::errc() || ptr != word.data() + word.size() || word.empty()) return false;
  // Both limits are inclusive. `*value` is written only after every test has passed, so a refused
  // word leaves it unchanged.
  if (parsed < min || parsed > max) return false;
  *value = parsed;
  return true;
}

// The single entry for putting a line into effect: the value type of `k` selects the function, and
// `k` brings the field and limits it works with. The scope is not checked here, so the caller must
// have made sure that the keyword is allowed at this place. `line` has to include the keyword as
// its first word.
bool applyKeyword(ConfigParser& parser, const Keyword& k, const ConfigLine& line,
                  std::string* err) {
  const KeywordLine l{parser, k, line, err};
  // There is no default label, so compilers that check switches over an enum can point out a new
  // value type that has no case yet.
  switch (k.type) {
    case T::kString:
    case T::kPath:
    case T::kDirectory:
      return applyText(l);
    case T::kBaseDir:
      return applyBaseDir(l);
    case T::kInt:
      return applyInt(l);
    case T::kFlag:
      return applyFlag(l);
    case T::kFlavour:
      return applyFlavour(l);
    case T::kFreeSpace:
      return applyFreeSpace(l);
    case T::kDescCharset:
    case T::kMessageCharset:
      return applyCharset(l);
    case T::kList:
      return applyList(l);
    case T::kAddresses:
      return applyAddresses(l);
    case T::kOurAddress:
      return applyOurAddress(l);
    case T::kStatement:
      // Statements get the whole line and check their own words, so the limits and the field in
      // the table do not apply. An entry of this type must have its function set, as it is called
      // without a test.
      return k.statement(parser, line, err);
  }
  // Reached only for a value type without a case above; `err` is not filled in then.
  return false;
}

}  // namespace corvane
