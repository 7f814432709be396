// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/command.h"

namespace corvane {

// Expands a command template in one pass from left to right; inserted values are not scanned
// again, so a "%f" within an archive name stays as it is.
void fillCmdStatement(std::string* output, const std::string& commandTemplate,
                      const std::string& archive, const std::string& file,
                      const std::string& directory) {
  output->clear();
  for (size_t i = 0; i < commandTemplate.size(); ++i) {
    char c = commandTemplate[i];
    char next = i + 1 < commandTemplate.size() ? commandTemplate[i + 1] : '\0';
    const std::string* value = nullptr;
    if (c == '%' && next == 'a') value = &archive;
    if (c == '%' && next == 'f') value = &file;
    if (c == '%' && next == 'p') value = &directory;
    if (value) {
      *output += *value;
      // Skips the letter after the '%', which has been used up.
      ++i;
    } else if (c == '%' && next == '%') {
      output->push_back('%');
      ++i;
    } else {
      // An unknown pair such as "%x", or a '%' at the end, is kept unchanged.
      output->push_back(c);
    }
  }
}

}  // namespace corvane
