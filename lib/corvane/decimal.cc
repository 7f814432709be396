// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/decimal.h"

#include <charconv>

namespace corvane {

namespace {

// The value from_chars reads at the start of `text`, with the length it took.
std::optional<int64_t> readDecimal(std::string_view text, size_t* length) {
  int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc()) return std::nullopt;
  *length = static_cast<size_t>(end - first);
  return value;
}

}  // namespace

std::optional<int64_t> parseDecimal(std::string_view text) {
  size_t length = 0;
  std::optional<int64_t> value = readDecimal(text, &length);
  if (length != text.size()) return std::nullopt;
  return value;
}

std::optional<int64_t> decimalPrefix(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  size_t length = 0;
  return readDecimal(text, &length);
}

}  // namespace corvane
