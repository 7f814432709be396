// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Copies of received TIC files (and their files) kept by area mask.
#ifndef MOVRA_DELIVER_SAVETIC_H_
#define MOVRA_DELIVER_SAVETIC_H_

#include <string>

#include "corvane/config.h"
#include "tic/tic.h"

namespace movra {

// Saves the TIC file by the first matching TicCopy rule; `area` may be null (a TIC file passed
// on to another system), in which case only the TIC file is saved.
void saveTic(const corvane::Config& config, const std::string& ticPath, const TicRecord& tic,
             const corvane::FileArea* area);

}  // namespace movra

#endif  // MOVRA_DELIVER_SAVETIC_H_
