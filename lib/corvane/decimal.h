// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Decimal numbers in files that other programs or earlier runs wrote (busy files, work records):
// read without exceptions into a 64-bit value, so that no text ends the run and none wraps
// where long has 32 bits.
#ifndef CORVANE_DECIMAL_H_
#define CORVANE_DECIMAL_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// The value of `text` when it is decimal digits only, a '-' before them allowed, and fits.
std::optional<int64_t> parseDecimal(std::string_view text);

// The value of the decimal digits `text` begins with; nothing when it begins with none or they
// do not fit.
std::optional<int64_t> decimalPrefix(std::string_view text);

}  // namespace corvane

#endif  // CORVANE_DECIMAL_H_
