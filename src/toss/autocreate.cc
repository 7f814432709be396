/*
 * Creates a file area by composing one FileArea configuration line, appending it to a
 * configuration file and parsing the same text into the configuration in memory, so the area
 * exists in this run and in later ones. The line is put together from the area's name, a
 * directory, our address, the creating link's default options and the addresses to be linked. The
 * announcement comes last because it looks the area up in memory, where only the parsed line puts
 * it. It is either noted in a file or posted as a message.
 */
#include "toss/autocreate.h"

#include <cstdio>

#include "announce/annfile.h"
#include "announce/post.h"
#include "corvane/config_lookup.h"
#include "corvane/config_reader.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/message.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "msgbase/files.h"

namespace movra {
namespace {

using corvane::w_log;

// The name is written without quotes, so a blank or tab would split it into two words, and an
// empty name would let the path slip into its place.
bool fitForConfigLine(const std::string& name) {
  return !name.empty() && name.find_first_of(" \t\"") == std::string::npos;
}

// A description goes between double quotes, which have no escape: a quote inside becomes an
// apostrophe, and line ends become blanks.
std::string quotable(std::string text) {
  for (char& c : text) {
    if (c == '"') c = '\'';
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// Builds the options between our address and the linked addresses. The link's group is added only
// when its defaults bring no -g of their own, and with no group, defaults or description the
// result is empty.
std::string optionsPart(const corvane::Link& link, const std::string& description) {
  std::string part;
  if (!link.linkGroup.empty() && !corvane::icontains(link.autoCreateDefaults, "-g ")) {
    part += "-g " + link.linkGroup + " ";
  }
  const std::string& defaults = link.autoCreateDefaults;
  std::string desc = quotable(description);
  size_t d = defaults.find("-d ");
  if (!defaults.empty()) {
    if (description.empty()) return part + defaults;
    // The defaults are kept only up to their -d, so that the given description replaces theirs:
    // defaults of -p 30 -d "x" with the description Diffs give -p 30 followed by -d "Diffs". With
    // no description the defaults are used whole.
    std::string kept = d == std::string::npos ? defaults : defaults.substr(0, d);
    return part + corvane::strprintf("%s -d \"%s\"", kept.c_str(), desc.c_str());
  }
  if (!description.empty()) part += corvane::strprintf("-d \"%s\"", desc.c_str());
  return part;
}

// With doAnnFecho set, the area is only noted in annFechoFile and nothing is posted here.
// Otherwise a message goes to announceArea, if one is configured.
void announceNewArea(RunContext& context, const std::string& areaName,
                     const std::string& creatorText) {
  corvane::Config& config = context.config;
  const CommandLine& cl = context.commandLine;
  if (cl.doAnnFecho) {
    appendAnnFechoFile(cl.annFechoFile, areaName, creatorText);
    return;
  }
  if (config.announceArea.empty()) return;
  // Finds nothing when the new line was not accepted by the parser; then nothing is announced.
  corvane::FileArea* area = corvane::getFileArea(config, areaName);
  if (!area || !area->ourAddress) return;
  // The kind of area decides the addressee: the sysop in netmail, "All" elsewhere. The area name
  // is handed to createKludges only when it is not netmail.
  bool netmail = corvane::getNetMailArea(config, config.announceArea) != nullptr;
  const corvane::Addr& address = *area->ourAddress;
  auto message = corvane::makeMessage(address, address, context.versionString,
                                      netmail ? config.sysopName : "All", "Created new fileareas",
                                      netmail ? 1 : 0, config.messageOption);
  message->text = corvane::createKludges(config.kludgeOption, netmail ? "" : config.announceArea,
                                         address, address, context.versionString);
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the F of FLAGS would become part of the character code.
  message->text +=
      "\x01"
      "FLAGS NPD\r";
  corvane::xscatprintf(&message->text, "\r \rNew filearea: %s\r\rDescription : %s\r",
                       area->name.c_str(), area->description.c_str());
  postReport(context, *message, config.announceArea);
  if (!config.postedAreasLog.empty()) {
    corvane::appendToFile(config.postedAreasLog, config.announceArea + "\n");
  }
}

}  // namespace

// Everything that returns 1 happens before the line is written, so a failure leaves the
// configuration file without a new line. The caller's `areaName` may have changed case by then.
int autoCreateArea(RunContext& context, std::string& areaName, const std::string& description,
                   const corvane::Addr& creator, const corvane::Addr* extra) {
  corvane::Config& config = context.config;
  bool quiet = context.commandLine.quiet;
  if (!fitForConfigLine(areaName)) return 1;
  corvane::Link* link = corvane::getLinkFromAddr(config, creator);
  if (!link) return 1;
  // Taken from the name before its case is set, as name and directory each follow their own case
  // setting.
  std::string dirName = corvane::makeMsgbFileName(areaName);
  if (config.newAreaNameCase == 1) {
    corvane::strUpper(areaName);
  } else {
    corvane::strLower(areaName);
  }
  if (config.newAreaDirCase == 1) {
    corvane::strUpper(dirName);
  } else {
    corvane::strLower(dirName);
  }
  std::string base =
      link->autoCreateBaseDir.empty() ? config.fileAreaBaseDir : link->autoCreateBaseDir;
  // A base of "passthrough" stands in the line in place of a path, so no directory name is added
  // and none is created.
  bool passthrough = corvane::iequals(base, "passthrough");
  if (link->autoCreateNestedDirs && !passthrough) {
    // Each dot starts a new level: a dirName of "a.b" becomes directory b within a.
    for (char& c : dirName) {
      if (c == '.') c = corvane::kPathSeparator;
    }
    if (msgbase::_createDirectoryTree(base + dirName) != 0) {
      if (!quiet) std::fprintf(stderr, "cannot make all subdirectories for %s\n", dirName.c_str());
      return 1;
    }
  }
  std::string fileName =
      link->autoCreateFile.empty() ? corvane::getConfigFileName(config) : link->autoCreateFile;
  std::FILE* file = std::fopen(fileName.c_str(), "a");
  // A link's own autoCreateFile that cannot be opened does not stop the creation; the line then
  // goes to the main configuration file.
  if (!file) file = std::fopen(corvane::getConfigFileName(config).c_str(), "a");
  if (!file) {
    if (!quiet) std::fputs("autocreate: cannot open config file\n", stderr);
    return 1;
  }
  std::string creatorText = corvane::aka2str(creator);
  std::string ourText = link->ourAddress ? corvane::aka2str(*link->ourAddress) : "";
  // With base /files/, name and directory "diffs", our address 2:5020/1, description Diffs and
  // creator 2:5020/2, the finished line reads: FileArea diffs /files/diffs -a 2:5020/1 -d "Diffs"
  // 2:5020/2. An `extra` address, when given, follows the creator's.
  std::string line = corvane::strprintf("FileArea %s %s%s -a %s ", areaName.c_str(), base.c_str(),
                                        passthrough ? "" : dirName.c_str(), ourText.c_str());
  line += optionsPart(*link, description);
  line += " " + creatorText;
  if (extra) line += " " + corvane::aka2str(*extra);
  std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
  std::string err;
  if (corvane::parseLine(line, config, &err) != 0) {
    w_log('9', "Autocreated line not accepted: %s", err.c_str());
  }
  w_log('8', "FileArea '%s' autocreated by %s", areaName.c_str(), creatorText.c_str());
  announceNewArea(context, areaName, creatorText);
  return 0;
}

}  // namespace movra
