// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "areas/autocreate.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "announce/new_area.h"
#include "corvane/config_edit.h"
#include "corvane/config_lookup.h"
#include "corvane/config_reader.h"
#include "corvane/config_words.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/message.h"
#include "corvane/passing_error.h"
#include "corvane/paths.h"
#include "corvane/plain_name.h"
#include "corvane/strings.h"
#include "msgbase/file_system.h"

namespace movra {
namespace {

using corvane::w_log;

// Why an area of this name cannot be created, or empty. Its name becomes a word of a
// configuration line and, through makeMsgbFileName, the name of its directory (dots making
// levels with nested directories), so it must be a plain name whose every level is one.
std::string areaNameError(const std::string& name, bool nested) {
  if (name.find_first_of(" \t\"") != std::string::npos) return "a blank or a quote in the name";
  if (std::string why = corvane::plainNameError(name); !why.empty()) return why;
  if (!nested) return "";
  for (size_t begin = 0; begin <= name.size();) {
    const size_t dot = std::min(name.find('.', begin), name.size());
    const std::string_view level = std::string_view(name).substr(begin, dot - begin);
    if (level.empty()) return "an empty directory level in the name";
    if (std::string why = corvane::plainNameError(level); !why.empty()) {
      return "directory level " + std::string(level) + " " + why;
    }
    begin = dot + 1;
  }
  return "";
}

// The words of the defaults as the sysop wrote them, each to be written back as it is meant:
// their text is the value the reader made of the setting, so it is split again without expanding
// anything.
bool defaultWords(const std::string& defaults, std::vector<std::string>* words) {
  std::vector<corvane::ConfigWord> split;
  corvane::WordError error;
  const corvane::VariableLookup literal = [](std::string_view name) {
    return std::optional<std::string>("$" + std::string(name));
  };
  if (!corvane::splitConfigWords(defaults, literal, &split, &error)) return false;
  for (corvane::ConfigWord& word : split) words->push_back(std::move(word.text));
  return true;
}

// A description goes into a configuration line: line ends and other control characters become
// blanks (quotes and "$" are escaped when the line is written).
std::string writable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

// The words of the FileArea line after the address: group, defaults and description.
bool optionWords(const corvane::Link& link, const std::string& description,
                 std::vector<std::string>* words) {
  if (!link.linkGroup.empty() && !corvane::icontains(link.autoCreateDefaults, "-g ")) {
    words->insert(words->end(), {"-g", link.linkGroup});
  }
  std::vector<std::string> defaults;
  if (!defaultWords(link.autoCreateDefaults, &defaults)) return false;
  if (!description.empty()) {
    // The caller's description takes the place of the defaults' own and what follows it.
    auto own = std::find(defaults.begin(), defaults.end(), "-d");
    defaults.erase(own, defaults.end());
  }
  words->insert(words->end(), defaults.begin(), defaults.end());
  if (!description.empty()) words->insert(words->end(), {"-d", writable(description)});
  return true;
}

// Whether `content`, a configuration file, has a FileArea line for `name` already: another
// process created the area since this one read its configuration.
bool definesArea(const std::string& content, const std::string& name) {
  const corvane::VariableLookup anyValue = [](std::string_view) {
    return std::optional<std::string>("");
  };
  size_t begin = 0;
  while (begin < content.size()) {
    size_t end = content.find('\n', begin);
    if (end == std::string::npos) end = content.size();
    std::vector<corvane::ConfigWord> words;
    corvane::WordError error;
    if (corvane::splitConfigWords(std::string_view(content).substr(begin, end - begin), anyValue,
                                  &words, &error) &&
        words.size() >= 2 && corvane::iequals(words[0].text, "FileArea") &&
        corvane::iequals(words[1].text, name)) {
      return true;
    }
    begin = end + 1;
  }
  return false;
}

AutoCreateResult refuse(const std::string& areaName, const std::string& why,
                        AutoCreateResult result = AutoCreateResult::kAreaRefused) {
  w_log('9', "FileArea %s not autocreated: %s", corvane::clipForLog(areaName).c_str(), why.c_str());
  return result;
}

}  // namespace

AutoCreateResult autoCreateArea(RunContext& context, std::string& areaName,
                                const std::string& description, const corvane::Addr& creator,
                                const corvane::Addr* extra) {
  corvane::Config& config = context.config;
  bool quiet = context.commandLine.quiet;
  corvane::Link* link = corvane::getLinkFromAddr(config, creator);
  if (!link) return AutoCreateResult::kAreaRefused;
  std::string base =
      link->autoCreateBaseDir.empty() ? config.fileAreaBaseDir : link->autoCreateBaseDir;
  bool passthrough = corvane::iequals(base, "passthrough");
  const bool nested = link->autoCreateNestedDirs && !passthrough;
  if (std::string why = areaNameError(areaName, nested); !why.empty()) {
    return refuse(areaName, why);
  }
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
  if (nested) {
    for (char& c : dirName) {
      if (c == '.') c = corvane::kPathSeparator;
    }
    if (msgbase::_createDirectoryTree(base + dirName) != 0) {
      if (!quiet) std::fprintf(stderr, "cannot make all subdirectories for %s\n", dirName.c_str());
      return refuse(areaName, "cannot make the directory " + base + dirName,
                    corvane::isPassingError(errno) ? AutoCreateResult::kAreaNotWritten
                                                   : AutoCreateResult::kAreaNoDirectory);
    }
  }
  std::string creatorText = corvane::aka2str(creator);
  std::vector<std::string> words = {"FileArea", areaName,
                                    passthrough ? "passthrough" : base + dirName};
  if (link->ourAddress) words.insert(words.end(), {"-a", corvane::aka2str(*link->ourAddress)});
  if (!optionWords(*link, description, &words)) {
    return refuse(areaName, "autoCreateDefaults of the link cannot be split into words");
  }
  words.push_back(creatorText);
  if (extra) words.push_back(corvane::aka2str(*extra));
  std::optional<std::string> line = corvane::configLineOf(words);
  if (!line) return refuse(areaName, "a value holds a character no configuration line can");

  // The line goes where the link's autoCreateFile says, made when it does not exist yet; when
  // that file cannot be edited the area waits, as it does for the main file: written elsewhere,
  // it would be a line the sysop does not look for.
  std::string err;
  corvane::ConfigFileEditor editor;
  const std::string& mainFile = corvane::getConfigFileName(config);
  const corvane::ConfigEditResult opened =
      link->autoCreateFile.empty() ? editor.open(mainFile, &err)
                                   : editor.openMaking(link->autoCreateFile, mainFile, &err);
  if (opened != corvane::ConfigEditResult::kConfigEdited) {
    if (!quiet) std::fputs("autocreate: cannot open config file\n", stderr);
    return refuse(areaName, err, AutoCreateResult::kAreaNotWritten);
  }
  // Checked before anything is written: the line must be one the reader accepts.
  if (corvane::parseLine(*line, config, &err) != 0) return refuse(areaName, err);
  // The notice is recorded first, so that no created area goes unannounced.
  std::unique_ptr<Announcement> notice;
  if (!recordNewAreaNotice(context, areaName, creatorText, &notice)) {
    corvane::dropLastFileArea(config);
    return refuse(areaName, "its announcement cannot be recorded",
                  AutoCreateResult::kAreaNotWritten);
  }
  if (!definesArea(editor.content(), areaName)) {
    editor.append(*line, words);
    if (editor.commit(&err) != corvane::ConfigEditResult::kConfigEdited) {
      corvane::dropLastFileArea(config);
      if (notice) notice->drop();
      if (!quiet) std::fputs("autocreate: cannot open config file\n", stderr);
      return refuse(areaName, err, AutoCreateResult::kAreaNotWritten);
    }
  }
  w_log('8', "FileArea '%s' autocreated by %s", areaName.c_str(), creatorText.c_str());
  if (notice) notice->deliver(context, false);
  return AutoCreateResult::kAreaCreated;
}

}  // namespace movra
