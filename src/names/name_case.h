// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The letter-case rules of the file names this program writes: an 8.3 name takes
// shortNameCase, any other longNameCase.
#ifndef MOVRA_NAMES_NAME_CASE_H_
#define MOVRA_NAMES_NAME_CASE_H_

#include <string>

#include "corvane/config.h"

namespace movra {

// A letter, a digit or one of !@#$%^&()~`'-_{}.
bool isNameChar(char c);
// A plain 8.3 name: name characters only, at most one dot, 8.3, letters not of mixed case.
bool isShortName(const std::string& name);
// Applies shortNameCase or longNameCase (0 lower, 1 upper, else unchanged) in place.
std::string& applyNameCase(const corvane::Config& config, std::string& name);

}  // namespace movra

#endif  // MOVRA_NAMES_NAME_CASE_H_
