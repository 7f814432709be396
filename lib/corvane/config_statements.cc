// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_statements.h"

#include <limits>
#include <variant>

#include "corvane/area_charset.h"
#include "corvane/config_keywords.h"
#include "corvane/config_parser.h"
#include "corvane/paths.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

using Words = std::vector<ConfigWord>;

// The kind decides how applyOption reads the value and which alternative it takes from
// Option::field, so a table row must pair them correctly: kText with std::string, kNumber and
// kBaseType with int, kAddress with const Addr*, both charset kinds with
// std::optional<TextCharset>. A wrong pair still compiles; std::get then throws
// std::bad_variant_access once the option is used with a valid value.
enum class OptionKind { kAddress, kText, kFlag, kNumber, kBaseType, kDescCharset, kMessageCharset };

template <typename Record>
struct Option {
  const char* name;
  OptionKind kind;
  std::variant<std::monostate, std::string Record::*, int Record::*, uint8_t Record::*,
               const Addr * Record::*, std::optional<TextCharset> Record::*>
      field;
};

// clang-format off
const Option<FileArea> kFileAreaOptions[] = {
  {"-a", OptionKind::kAddress, &FileArea::ourAddress},
  {"-d", OptionKind::kText, &FileArea::description},
  {"-g", OptionKind::kText, &FileArea::group},
  {"-forwardCopy", OptionKind::kFlag, &FileArea::forwardCopy},
  {"-skipCrc", OptionKind::kFlag, &FileArea::skipCrc},
  {"-noReplace", OptionKind::kFlag, &FileArea::noReplace},
  {"-skipArchiveDesc", OptionKind::kFlag, &FileArea::skipArchiveDesc},
  {"-restricted", OptionKind::kFlag, &FileArea::restricted},
  {"-hidden", OptionKind::kFlag, &FileArea::hidden},
  {"-ignorePause", OptionKind::kFlag, &FileArea::ignorePause},
  {"-readLevel", OptionKind::kNumber, &FileArea::readLevel},
  {"-writeLevel", OptionKind::kNumber, &FileArea::writeLevel},
  {"-charset", OptionKind::kDescCharset, &FileArea::descCharset},
};

// Options of a file area kept in its policy (AreaPolicy).
const Option<AreaPolicy> kAreaPolicyOptions[] = {
  {"-noScan", OptionKind::kFlag, &AreaPolicy::noScan},
  {"-scanCommand", OptionKind::kText, &AreaPolicy::scanCommand},
  {"-purgeDays", OptionKind::kNumber, &AreaPolicy::purgeDays},
  {"-purgeKeep", OptionKind::kNumber, &AreaPolicy::purgeKeep},
};

// Shared by NetmailArea, EchoArea and BadArea through readMessageArea, so a row added here is
// accepted by all three statements.
const Option<MessageArea> kMessageAreaOptions[] = {
  {"-a", OptionKind::kAddress, &MessageArea::ourAddress},
  {"-b", OptionKind::kBaseType, &MessageArea::baseType},
  {"-dropSeenBy", OptionKind::kFlag, &MessageArea::dropSeenBy},
  {"-dropSeenByPath", OptionKind::kFlag, &MessageArea::dropSeenByPath},
  {"-charset", OptionKind::kMessageCharset, &MessageArea::messageCharset},
};

const Option<BbsArea> kBbsAreaOptions[] = {
  {"-d", OptionKind::kText, &BbsArea::description},
  {"-charset", OptionKind::kDescCharset, &BbsArea::descCharset},
};
// clang-format on

// Subscriber options restrict or grant one right of the link named before them.
struct SubscriberOption {
  const char* name;
  int8_t ConfigParser::ListedLink::*right;
  int value;
};
// Each right has two rows that write 1 and 0 to the same member, so the later word wins when a
// link is given both: "-export -noExport" leaves canExport at 0.
const SubscriberOption kSubscriberOptions[] = {
    {"-export", &ConfigParser::ListedLink::canExport, 1},
    {"-noExport", &ConfigParser::ListedLink::canExport, 0},
    {"-import", &ConfigParser::ListedLink::canImport, 1},
    {"-noImport", &ConfigParser::ListedLink::canImport, 0},
    {"-mandatory", &ConfigParser::ListedLink::mandatory, 1},
    {"-noMandatory", &ConfigParser::ListedLink::mandatory, 0},
};

// Passthrough is left out on purpose of "-b": an area gets MSGTYPE_PASSTHROUGH only through its
// path word, in readMessageArea.
const struct {
  const char* name;
  int type;
} kBaseTypes[] = {{"msg", MSGTYPE_SDM}, {"squish", MSGTYPE_SQUISH}, {"jam", MSGTYPE_JAM}};

// Gives a pointer into the static table, or null when no row matches; the FileArea code relies on
// the null to go on to the next table.
template <typename Record, size_t N>
const Option<Record>* findOption(const Option<Record> (&options)[N], std::string_view name) {
  for (const Option<Record>& option : options) {
    if (iequals(option.name, name)) return &option;
  }
  return nullptr;
}

const SubscriberOption* findSubscriberOption(std::string_view name) {
  for (const SubscriberOption& option : kSubscriberOptions) {
    if (iequals(option.name, name)) return &option;
  }
  return nullptr;
}

// `count` includes the statement's own name in w[0], so 3 asks for two words after it. The error
// is put at w.size(), the index the first missing word would have.
bool needWords(ConfigParser& parser, const Words& w, size_t count, const char* syntax,
               std::string* err) {
  if (w.size() >= count) return true;
  *err = parser.error(w.size(), std::string("missing value: expected \"") + syntax + "\"");
  return false;
}

// True means failure here, the reverse of needWords, which is why callers write "!needWords(...)
// || tooMany(...)". The error is put at w[max], the first word too many.
bool tooMany(ConfigParser& parser, const Words& w, size_t max, const char* syntax,
             std::string* err) {
  if (w.size() <= max) return false;
  *err = parser.error(max, std::string("unexpected word: expected \"") + syntax + "\"");
  return true;
}

// Applies the option at w[*i] to `record`, consuming its value; advances *i past it.
template <typename Record>
bool applyOption(ConfigParser& parser, const Option<Record>& option, Record& record, const Words& w,
                 size_t* i, std::string* err) {
  // Kept because *i moves on before the value is checked, while the messages below still need the
  // index of the option and of its value.
  size_t at = *i;
  if (option.kind == OptionKind::kFlag) {
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          // The visitor is compiled for every alternative of the variant, std::monostate included,
          // for which `record.*member` would not compile. Flags may be int or uint8_t; a flag row
          // with any other field type would set nothing.
          if constexpr (std::is_same_v<M, int Record::*> || std::is_same_v<M, uint8_t Record::*>) {
            record.*member = 1;
          }
        },
        option.field);
    *i = at + 1;
    return true;
  }
  // The next word is the value whatever it looks like: "-d -hidden" sets the description to
  // "-hidden" and does not hide the area. Only the end of the line counts as a missing value.
  if (at + 1 >= w.size()) {
    *err = parser.error(w.size(), "missing value after \"" + w[at].text + "\"");
    return false;
  }
  const std::string& value = w[at + 1].text;
  *i = at + 2;
  switch (option.kind) {
    case OptionKind::kText:
      record.*std::get<std::string Record::*>(option.field) = value;
      return true;
    case OptionKind::kNumber: {
      long number = 0;
      // The upper bound is that of int, not long, so that the cast below cannot lose digits where
      // long is wider.
      if (!parseBoundedInt(value, 0, std::numeric_limits<int>::max(), &number)) {
        *err = parser.error(at + 1, "bad value \"" + value + "\" for \"" + w[at].text +
                                        "\": expected a number of at least 0");
        return false;
      }
      record.*std::get<int Record::*>(option.field) = static_cast<int>(number);
      return true;
    }
    case OptionKind::kAddress: {
      Addr address;
      if (!string2addr(value, &address)) {
        *err = parser.error(at + 1, "bad address \"" + value + "\"");
        return false;
      }
      // The parser is handed a pointer to the field, not a value to fill in now. Records with an
      // address option are therefore built in their final place in parser.config, while BbsArea
      // and Unpacker, which have none, are built as locals and moved in.
      parser.referOurAddress(&(record.*std::get<const Addr * Record::*>(option.field)), address,
                             at + 1);
      return true;
    }
    case OptionKind::kBaseType:
      for (const auto& base : kBaseTypes) {
        if (iequals(value, base.name)) {
          record.*std::get<int Record::*>(option.field) = base.type;
          return true;
        }
      }
      *err = parser.error(at + 1, "bad base type \"" + value + "\": expected msg, jam or squish");
      return false;
    case OptionKind::kDescCharset:
    case OptionKind::kMessageCharset: {
      // Both kinds store into the same type of field but accept different sets of names; the error
      // lists the names of the set that was searched.
      const CharsetChoice& choice =
          option.kind == OptionKind::kDescCharset ? kDescriptionCharsets : kMessageCharsets;
      std::optional<TextCharset> charset = choice.byName(value);
      if (!charset) {
        *err = parser.error(at + 1, "bad charset \"" + value + "\" for \"" + w[at].text +
                                        "\": expected " + choice.names);
        return false;
      }
      record.*std::get<std::optional<TextCharset> Record::*>(option.field) = charset;
      return true;
    }
    // Flags have returned above. Naming the kind here keeps every enumerator in the switch, so
    // that a compiler can warn when a new one is not handled.
    case OptionKind::kFlag:
      break;
  }
  return false;
}

// Applies the options from w[first] on; every word must be an option.
template <typename Record, size_t N>
bool applyOptions(ConfigParser& parser, const Option<Record> (&options)[N], Record& record,
                  const Words& w, size_t first, std::string* err) {
  // The loop header has no step because applyOption moves i by one word for a flag and by two
  // otherwise. In "BbsArea NAME DIR -d TEXT -charset X" i goes 3, 5, 7 and stops at the size of 7.
  for (size_t i = first; i < w.size();) {
    const Option<Record>* option = findOption(options, w[i].text);
    if (!option) {
      *err = parser.error(i, "unknown option \"" + w[i].text + "\"");
      return false;
    }
    if (!applyOption(parser, *option, record, w, &i, err)) return false;
  }
  return true;
}

// With mayBePassthrough false, the word "passthrough" gets no special treatment and is an ordinary
// path. The caller owns `area` and must deal with it on failure, since fields read before the
// error stay set.
bool readMessageArea(ConfigParser& parser, const ConfigLine& line, MessageArea& area,
                     bool mayBePassthrough, std::string* err) {
  const Words& w = line.words;
  // The message begins with the statement's name as the line wrote it, so the line must hold at
  // least one word; this is read before needWords checks the count.
  std::string syntax =
      w[0].text + (mayBePassthrough ? " NAME PATH|passthrough [options]" : " NAME PATH [options]");
  if (!needWords(parser, w, 3, syntax.c_str(), err)) return false;
  area.name = w[1].text;
  area.basePath = w[2].text;
  usePlatformSeparators(area.basePath);
  // Registered before the options are read, so that an "-a" on the line reaches the parser after
  // the default for the same field.
  parser.referDefaultOurAddress(&area.ourAddress, 0);
  if (mayBePassthrough && iequals(area.basePath, "passthrough")) {
    area.basePath.clear();
    area.baseType = MSGTYPE_PASSTHROUGH;
  }
  if (!applyOptions(parser, kMessageAreaOptions, area, w, 3, err)) return false;
  // Checked only after the options, because "-b" overwrites baseType: "EchoArea NAME passthrough
  // -b jam" first clears the path and sets MSGTYPE_PASSTHROUGH, then ends as MSGTYPE_JAM with no
  // path, which is refused.
  if (area.basePath.empty() && area.baseType != MSGTYPE_PASSTHROUGH) {
    *err = parser.error(2, "a passthrough area has no message base: drop its \"-b\"");
    return false;
  }
  return true;
}

// The -1 keeps "no digit" apart from the value 0; parseHexBytes tests for it before it shifts.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make a byte, the high half first: "8b" gives 8 << 4 | 11 = 139. Empty text and an odd
// number of digits are refused before `bytes` is touched; after a bad digit it holds the bytes
// decoded so far.
bool parseHexBytes(std::string_view text, std::string* bytes) {
  if (text.empty() || text.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

// On a FileArea line, from its fourth word on, every word that is no option names a link.
bool namesLink(std::string_view word) {
  // An empty word, written as "", counts as a link and so ends in the bad address error. The test
  // for it must come first, as word[0] may not be read then.
  return word.empty() || word[0] != '-';
}

// How many words the option `word` of a FileArea line takes with its value.
size_t areaOptionWords(std::string_view word) {
  // These counts must match how far applyOption moves its index, or fileAreaLinkWords would take
  // an option's value for a link. The lambda is generic because the two tables have different
  // Option types.
  auto words = [](const auto* option) { return option->kind == OptionKind::kFlag ? 1 : 2; };
  if (const Option<FileArea>* option = findOption(kFileAreaOptions, word)) return words(option);
  if (const Option<AreaPolicy>* option = findOption(kAreaPolicyOptions, word)) {
    return words(option);
  }
  return 1;  // a subscriber option
}

// Reads the options of a FileArea line and the links it names (into parser.listedLinks), from
// w[3] on.
bool readAreaWords(ConfigParser& parser, FileArea& area, const Words& w, std::string* err) {
  // The list belongs to the parser and is reused from line to line, so it is emptied first;
  // otherwise the links of the previous FileArea line would be subscribed to this area too.
  std::vector<ConfigParser::ListedLink>& listed = parser.listedLinks;
  listed.clear();
  for (size_t i = 3; i < w.size();) {
    const std::string& word = w[i].text;
    if (namesLink(word)) {
      ConfigParser::ListedLink& link = listed.emplace_back();
      if (!string2addr(word, &link.address)) {
        *err = parser.error(i, "bad link address \"" + word + "\"");
        return false;
      }
      link.wordIndex = i;
      ++i;
      continue;
    }
    // The three tables are searched in turn, so a name present in two of them would always be
    // taken from the earlier one, here the subscriber options.
    if (const SubscriberOption* option = findSubscriberOption(word)) {
      if (listed.empty()) {
        *err = parser.error(i, "option \"" + word + "\" must follow a link address");
        return false;
      }
      // The right goes to the link named last, even when area options stand between them: in "LINK
      // -hidden -noExport" the second option still applies to LINK.
      listed.back().*option->right = static_cast<int8_t>(option->value);
      ++i;
      continue;
    }
    if (const Option<FileArea>* option = findOption(kFileAreaOptions, word)) {
      if (!applyOption(parser, *option, area, w, &i, err)) return false;
      continue;
    }
    const Option<AreaPolicy>* option = findOption(kAreaPolicyOptions, word);
    if (!option) {
      *err = parser.error(i, "unknown option \"" + word + "\"");
      return false;
    }
    // Made at the first policy option of the line and shared by those after it, so an area without
    // such options keeps a null policy. The area only points to it; parser.config.areaPolicies
    // owns it.
    if (!area.policy) area.policy = &parser.config.areaPolicies.emplace_back();
    if (!applyOption(parser, *option, *area.policy, w, &i, err)) return false;
  }
  return true;
}

}  // namespace

// Walks the line in the same steps as readAreaWords but without a parser. For "FileArea NAME DIR
// -d TEXT LINK" the option at 3 takes two words, so TEXT is skipped and the result is just 5.
std::vector<size_t> fileAreaLinkWords(const std::vector<ConfigWord>& words) {
  std::vector<size_t> links;
  for (size_t i = 3; i < words.size();) {
    if (namesLink(words[i].text)) {
      links.push_back(i++);
    } else {
      i += areaOptionWords(words[i].text);
    }
  }
  return links;
}

bool statementLink(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  const Words& w = line.words;
  if (!needWords(parser, w, 2, "Link ADDRESS", err)) return false;
  if (tooMany(parser, w, 2, "Link ADDRESS", err)) return false;
  Link& link = parser.config.links.emplace_back();
  if (!string2addr(w[1].text, &link.address)) {
    parser.config.links.pop_back();
    *err = parser.error(1, "bad address \"" + w[1].text + "\"");
    return false;
  }
  parser.addLink(&link, 1);
  // This pointer outlives the call, so config.links must keep its elements in place while more are
  // added.
  parser.currentLink = &link;
  // Needs the zone of the link's own address, so it can only come after that address has been
  // parsed.
  parser.referDefaultOurAddress(&link.ourAddress, link.address.zone);
  return true;
}

bool statementFileArea(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  const Words& w = line.words;
  const char* syntax = "FileArea NAME DIRECTORY|passthrough [options] [links]";
  if (!needWords(parser, w, 3, syntax, err)) return false;
  // Added to the config before its options are read, because "-a" hands the parser a pointer into
  // it; an error takes it out again.
  FileArea& area = parser.config.fileAreas.emplace_back();
  area.name = w[1].text;
  if (iequals(w[2].text, "passthrough")) {
    area.passthrough = 1;
  } else {
    area.directory = w[2].text;
    addTrailingSeparator(area.directory);
  }
  // Its default address is set at the end of the load (ConfigParser::resolveOurAddresses).
  if (!readAreaWords(parser, area, w, err)) {
    parser.config.fileAreas.pop_back();
    return false;
  }
  // Subscribing waits for the whole line, since a subscriber option that follows a link still
  // changes that link's rights.
  parser.subscribeListed(area);
  parser.addFileArea(&area, 1);
  return true;
}

bool statementBbsArea(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  const Words& w = line.words;
  if (!needWords(parser, w, 3, "BbsArea NAME DIRECTORY [-d DESCRIPTION]", err)) return false;
  BbsArea area;
  area.name = w[1].text;
  area.directory = w[2].text;
  addTrailingSeparator(area.directory);
  if (!applyOptions(parser, kBbsAreaOptions, area, w, 3, err)) return false;
  parser.config.bbsAreas.push_back(std::move(area));
  return true;
}

bool statementNetmailArea(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  MessageArea& area = parser.config.netmailAreas.emplace_back();
  if (!readMessageArea(parser, line, area, false, err)) {
    parser.config.netmailAreas.pop_back();
    return false;
  }
  // Reached only when the whole line was good, so an area that is popped above is never passed to
  // addNetmailArea.
  parser.addNetmailArea(&area, 1);
  return true;
}

bool statementEchoArea(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  MessageArea& area = parser.config.echoAreas.emplace_back();
  if (!readMessageArea(parser, line, area, true, err)) {
    parser.config.echoAreas.pop_back();
    return false;
  }
  parser.addEchoArea(&area, 1);
  return true;
}

bool statementBadArea(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  // There is one bad area, and a second BadArea line rebuilds it from defaults in the same object.
  // What the parser holds for its address field from an earlier line is dropped before that.
  parser.forgetGivenOurAddresses(&parser.config.badArea.ourAddress);
  parser.config.badArea = MessageArea();
  return readMessageArea(parser, line, parser.config.badArea, false, err);
}

bool statementUnpacker(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  const Words& w = line.words;
  const char* syntax = "Unpacker COMMAND OFFSET SIGNATURE [MASK]";
  if (!needWords(parser, w, 4, syntax, err) || tooMany(parser, w, 5, syntax, err)) return false;
  Unpacker unpacker;
  unpacker.command = w[1].text;
  long offset = 0;
  if (!parseBoundedInt(w[2].text, -65536, 65536, &offset)) {
    *err = parser.error(
        2, "bad signature offset \"" + w[2].text + "\": expected a number from -65536 to 65536");
    return false;
  }
  unpacker.signatureOffset = static_cast<int>(offset);
  // The limit applies to decoded bytes, so up to 128 hex digits are accepted. The lower bound of
  // one byte comes from parseHexBytes, which refuses empty text.
  if (!parseHexBytes(w[3].text, &unpacker.signature) || unpacker.signature.size() > 64) {
    *err = parser.error(3, "bad signature \"" + w[3].text + "\": expected 1 to 64 hex bytes");
    return false;
  }
  unpacker.signatureLength = static_cast<int>(unpacker.signature.size());
  // Without a MASK word every bit of the mask is set. Either way the mask ends up exactly as long
  // as the signature: "1f8b" gets two 0xff bytes, and a given mask of another length is refused.
  unpacker.signatureMask.assign(unpacker.signature.size(), '\xff');
  if (w.size() == 5 && (!parseHexBytes(w[4].text, &unpacker.signatureMask) ||
                        unpacker.signatureMask.size() != unpacker.signature.size())) {
    *err = parser.error(
        4, "bad mask \"" + w[4].text + "\": expected as many hex bytes as the signature");
    return false;
  }
  parser.config.unpackers.push_back(std::move(unpacker));
  return true;
}

bool statementFileCommand(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  const Words& w = line.words;
  const char* syntax = "FileCommand AREA FILEMASK COMMAND";
  if (!needWords(parser, w, 4, syntax, err) || tooMany(parser, w, 4, syntax, err)) return false;
  parser.config.fileCommands.push_back({w[1].text, w[2].text, w[3].text});
  return true;
}

bool statementTicCopy(ConfigParser& parser, const ConfigLine& line, std::string* err) {
  const Words& w = line.words;
  const char* syntax = "TicCopy AREAMASK DIRECTORY [0|1|2]";
  if (!needWords(parser, w, 3, syntax, err) || tooMany(parser, w, 4, syntax, err)) return false;
  TicCopy copy{w[1].text, w[2].text, 0};
  addTrailingSeparator(copy.directory);
  long mode = 0;
  // The mode is optional, and a line without it gets 0.
  if (w.size() == 4) {
    if (!parseBoundedInt(w[3].text, 0, 2, &mode)) {
      *err = parser.error(3, "bad mode \"" + w[3].text + "\": expected 0, 1 or 2");
      return false;
    }
  }
  copy.fileMode = static_cast<int>(mode);
  parser.config.ticCopies.push_back(std::move(copy));
  return true;
}

namespace {
// The vector holds the tables' own pointers to string literals, so the names stay valid for the
// whole run.
template <typename Table>
std::vector<const char*> namesOf(const Table& table) {
  std::vector<const char*> names;
  for (const auto& row : table) names.push_back(row.name);
  return names;
}
}  // namespace

// The span does not own what it points to, so the joined list is a static, built on the first call
// and kept from then on.
std::span<const char* const> fileAreaOptionNames() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> all = namesOf(kFileAreaOptions);
    for (const char* name : namesOf(kAreaPolicyOptions)) all.push_back(name);
    return all;
  }();
  return names;
}

// Kept apart from fileAreaOptionNames although both kinds of option stand on FileArea lines,
// because these apply to a link and not to the area.
std::span<const char* const> subscriberOptionNames() {
  static const std::vector<const char*> names = namesOf(kSubscriberOptions);
  return names;
}

std::span<const char* const> messageAreaOptionNames() {
  static const std::vector<const char*> names = namesOf(kMessageAreaOptions);
  return names;
}

std::span<const char* const> bbsAreaOptionNames() {
  static const std::vector<const char*> names = namesOf(kBbsAreaOptions);
  return names;
}

}  // namespace corvane
