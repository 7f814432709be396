// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_reader.h"

#include <algorithm>
#include <cstdlib>

#include "corvane/config_line_reader.h"
#include "corvane/config_parser.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

// Lines come file by file: a file is new unless the line before came from it or it was seen.
void noteConfigFile(const std::string& file, std::vector<std::string>* files) {
  // The list is never empty here: readConfig puts the main file in before the first line is read.
  if (files->back() == file) return;
  // Coming back from an included file gets this far: with main, extra, main the last entry is
  // still extra, so the search finds main and adds nothing.
  if (std::find(files->begin(), files->end(), file) == files->end()) files->push_back(file);
}

}  // namespace

std::string defaultConfigFileName() {
  const char* fromEnvironment = std::getenv("CORVANE_CONFIG");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  return CORVANE_DEFAULT_CONFIG;
}

// The caller's pointer is assigned only after finish() succeeded, so on any failure it keeps what
// it held.
ConfigStatus readConfig(const std::string& fileName, std::unique_ptr<Config>* config,
                        std::string* err) {
  auto result = std::make_unique<Config>();
  result->configFileName = fileName.empty() ? defaultConfigFileName() : fileName;
  ConfigLineReader reader;
  ReadStatus status = reader.open(result->configFileName, err);
  if (status == ReadStatus::kNotFound) return ConfigStatus::kNotFound;
  if (status == ReadStatus::kError) return ConfigStatus::kError;
  ConfigParser parser(*result);
  ConfigLine line;
  result->configFiles.push_back(result->configFileName);
  while ((status = reader.next(&line, err)) == ReadStatus::kLine) {
    if (!parser.apply(line, err)) return ConfigStatus::kError;
    noteConfigFile(line.file, &result->configFiles);
  }
  // A read error skips finish(), which would otherwise resolve references against a half-read
  // configuration and could overwrite the reader's message.
  if (status == ReadStatus::kError || !parser.finish(err)) return ConfigStatus::kError;
  *config = std::move(result);
  return ConfigStatus::kOk;
}

const std::string& getConfigFileName(const Config& config) {
  return config.configFileName;
}

int parseLine(const std::string& text, Config& config, std::string* err) {
  ConfigLine line;
  line.text = text;
  line.file = "(added line)";
  line.lineNumber = 1;
  // As long as the reader takes: the line is checked before it is written into a file.
  if (!checkConfigLineLength(&line, err)) return 1;
  WordError wordError;
  if (!splitConfigWords(text, ConfigLineReader().lookup(), &line.words, &wordError)) {
    *err = formatConfigError(line, wordError.column, wordError.message);
    return 1;
  }
  // Both the keyword test below and apply() read the first word, so a line without words must be
  // turned away before them.
  if (line.words.empty()) {
    *err = formatConfigError(line, 0, "empty line");
    return 1;
  }
  if (!iequals(line.words[0].text, "FileArea")) {
    *err = formatConfigError(line, 0, "only FileArea lines can be added to a loaded configuration");
    return 1;
  }
  // This parser starts with no links of its own and finds those already loaded through the index
  // in `config`; a link missing there waits until finish() reports it.
  ConfigParser parser(config);
  if (!parser.apply(line, err)) return 1;
  if (!parser.finish(err)) {
    // After a failed finish() the area's subscriptions may still point at waiting addresses owned
    // by this parser, so the area must not outlive it.
    dropLastFileArea(config);
    return 1;
  }
  return 0;
}

void dropLastFileArea(Config& config) {
  if (config.fileAreas.empty()) return;
  // The index refers to the record itself, so its entry goes before the record is destroyed.
  config.index.fileAreas.erase(&config.fileAreas.back());
  config.fileAreas.pop_back();
}

void disposeConfig(std::unique_ptr<Config>& config) {
  config.reset();
}

}  // namespace corvane
