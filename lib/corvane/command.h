// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Command templates of unpackers: "%a" becomes the archive, "%f" the file to extract and "%p"
// the directory to extract into; "%%" is a "%". ("$" would be taken by the configuration's
// variables.)
#ifndef CORVANE_COMMAND_H_
#define CORVANE_COMMAND_H_

#include <string>

namespace corvane {

// Writes the command line made from `commandTemplate` into `output`.
void fillCmdStatement(std::string* output, const std::string& commandTemplate,
                      const std::string& archive, const std::string& file,
                      const std::string& directory);

}  // namespace corvane

#endif  // CORVANE_COMMAND_H_
