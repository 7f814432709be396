// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Reading the configuration file into a Config, and adding single lines to it later.
#ifndef CORVANE_CONFIG_READER_H_
#define CORVANE_CONFIG_READER_H_

#include <memory>
#include <string>

#include "corvane/config.h"

namespace corvane {

enum class ConfigStatus {
  kOk,
  kNotFound,  // the main configuration file does not exist
  kError,     // `err` names the file, the line and the offending word
};

// Reads `fileName`, or with an empty name the default file: the one the environment variable
// CORVANE_CONFIG names, else the built-in default (see defaultConfigFileName).
ConfigStatus readConfig(const std::string& fileName, std::unique_ptr<Config>* config,
                        std::string* err);

// $CORVANE_CONFIG when set and not empty, else the path fixed when the library was built.
std::string defaultConfigFileName();

// The main configuration file the configuration was read from.
const std::string& getConfigFileName(const Config& config);

// Adds what one configuration line (a FileArea line, say) configures to `config`; the areas it
// adds are found by the look-ups at once. 0 on success; 1 with `err` set when the line is not
// accepted, in which case `config` is unchanged.
int parseLine(const std::string& line, Config& config, std::string* err);

// Takes the file area that parseLine added last out of `config` again (its line could not be
// written to the configuration file).
void dropLastFileArea(Config& config);

// Releases the configuration.
void disposeConfig(std::unique_ptr<Config>& config);

}  // namespace corvane

#endif  // CORVANE_CONFIG_READER_H_
