// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/netaddr.h"

#include <cstdio>

namespace msgbase {
namespace {

// Consumes a decimal number of at most 65535 from the front of `text`.
// By hand: a hub's configuration holds hundreds of thousands of addresses.
bool takeNumber(std::string_view* text, uint16_t* value) {
  size_t digits = 0;
  uint32_t parsed = 0;
  for (; digits < text->size(); ++digits) {
    // The unsigned subtraction wraps characters below '0' to huge values, so one comparison
    // rejects both sides.
    const unsigned digit = static_cast<unsigned char>((*text)[digits]) - '0';
    if (digit > 9) break;
    parsed = parsed * 10 + digit;
    // Checked after each digit, so the product stays far below the 32-bit limit however long the
    // text is; 65536 fails at its last digit.
    if (parsed > 0xffff) return false;
  }
  if (digits == 0) return false;
  *value = static_cast<uint16_t>(parsed);
  text->remove_prefix(digits);
  return true;
}

// Leaves the text untouched on a mismatch, so the parser can probe for the optional '.' and '@'.
bool takeChar(std::string_view* text, char c) {
  if (text->empty() || text->front() != c) return false;
  text->remove_prefix(1);
  return true;
}

bool isDomainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::optional<NetAddr> parseNetAddr(std::string_view text, std::string* domain) {
  std::string_view domainName;
  const size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    domainName = text.substr(0, hash);
    text.remove_prefix(hash + 1);
    // An empty name before '#' fails here, so a non-empty domainName below means the prefix form
    // was used.
    if (!isDomainName(domainName)) return std::nullopt;
  }
  NetAddr a;
  if (!takeNumber(&text, &a.zone) || !takeChar(&text, ':') || !takeNumber(&text, &a.net) ||
      !takeChar(&text, '/') || !takeNumber(&text, &a.node)) {
    return std::nullopt;
  }
  // A dot commits to a point: "1:2/3." fails.
  if (takeChar(&text, '.') && !takeNumber(&text, &a.point)) return std::nullopt;
  if (takeChar(&text, '@')) {
    // Only one domain is accepted: "a#1:2/3@b" fails.
    if (!domainName.empty() || !isDomainName(text)) return std::nullopt;
    domainName = text;
    text = {};
  }
  if (!text.empty()) return std::nullopt;
  // Reached only on success, so a failed parse leaves the caller's string unchanged; without a
  // domain it becomes empty.
  if (domain != nullptr) domain->assign(domainName);
  return a;
}

std::string formatNetAddr3d(const NetAddr& a) {
  char text[24];
  std::snprintf(text, sizeof text, "%u:%u/%u", a.zone, a.net, a.node);
  return text;
}

std::string formatNetAddr(const NetAddr& a) {
  // The longest result, four five-digit numbers and three separators, takes 23 characters plus the
  // terminator.
  char text[32];
  std::snprintf(text, sizeof text, a.point ? "%u:%u/%u.%u" : "%u:%u/%u", a.zone, a.net, a.node,
                a.point);
  return text;
}

}  // namespace msgbase
