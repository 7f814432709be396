// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Statements with a syntax of their own: Link blocks, area lines, unpackers, commands for
// arriving files and save-TIC entries.
#ifndef CORVANE_CONFIG_STATEMENTS_H_
#define CORVANE_CONFIG_STATEMENTS_H_

#include <span>
#include <string>
#include <vector>

#include "corvane/config_words.h"

namespace corvane {

class ConfigParser;
struct ConfigLine;

bool statementLink(ConfigParser& parser, const ConfigLine& line, std::string* err);
bool statementFileArea(ConfigParser& parser, const ConfigLine& line, std::string* err);
bool statementBbsArea(ConfigParser& parser, const ConfigLine& line, std::string* err);
bool statementNetmailArea(ConfigParser& parser, const ConfigLine& line, std::string* err);
bool statementEchoArea(ConfigParser& parser, const ConfigLine& line, std::string* err);
bool statementBadArea(ConfigParser& parser, const ConfigLine& line, std::string* err);
bool statementUnpacker(ConfigParser& parser, const ConfigLine& line, std::string* err);
bool statementFileCommand(ConfigParser& parser, const ConfigLine& line, std::string* err);
bool statementTicCopy(ConfigParser& parser, const ConfigLine& line, std::string* err);

// The indexes of the words that name links on a FileArea line that was applied without error,
// in their order.
std::vector<size_t> fileAreaLinkWords(const std::vector<ConfigWord>& words);

// The option names of each statement, for the documentation check.
std::span<const char* const> fileAreaOptionNames();
std::span<const char* const> subscriberOptionNames();
std::span<const char* const> messageAreaOptionNames();
std::span<const char* const> bbsAreaOptionNames();

}  // namespace corvane

#endif  // CORVANE_CONFIG_STATEMENTS_H_
