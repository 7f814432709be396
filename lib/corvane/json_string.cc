// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/json_string.h"

#include "corvane/strings.h"

namespace corvane {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Widened without sign, since a negative char would pass the test below 0x20 and print as
    // ffffffe9 instead of 00e9 for the byte 0xE9.
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += strprintf("\\u%04x", byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace corvane
