// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "names/name_case.h"

#include <cstring>

#include "corvane/strings.h"

namespace movra {

// Puts a file name into the case configured for its kind, with one rule for short 8.3 names and
// one for the rest. applyNameCase asks isShortName for the kind, which tests the characters
// through isNameChar and then the dots, lengths and case. The name is changed in place.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("!@#$%^&()~`'-_{}.", c) != nullptr);
}

bool isShortName(const std::string& name) {
  bool upper = false, lower = false;
  for (char c : name) {
    if (!isNameChar(c)) return false;
    upper = upper || (c >= 'A' && c <= 'Z');
    lower = lower || (c >= 'a' && c <= 'z');
  }
  size_t dot = name.find('.');
  if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos) return false;
  size_t before = dot == std::string::npos ? name.size() : dot;
  size_t after = dot == std::string::npos ? 0 : name.size() - dot - 1;
  // "README.TXT" is short; "ReadMe.txt" mixes cases and "index.html" has four characters after the
  // dot, so both are long.
  return before <= 8 && after <= 3 && !(upper && lower);
}

std::string& applyNameCase(const corvane::Config& config, std::string& name) {
  int rule = isShortName(name) ? config.shortNameCase : config.longNameCase;
  // A rule other than 0 or 1 leaves the name as it is.
  if (rule == 0) corvane::strLower(name);
  if (rule == 1) corvane::strUpper(name);
  return name;
}

}  // namespace movra
