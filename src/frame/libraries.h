// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The message-base library and the character-set tables, open from start-up to shutdown.
#ifndef MOVRA_FRAME_LIBRARIES_H_
#define MOVRA_FRAME_LIBRARIES_H_

#include "corvane/config.h"

namespace movra {

// Opens the message-base library with our main address's zone as the default zone and loads
// the configured charset tables (a table that cannot be loaded is logged and the texts stay as
// they are). False when the message-base library cannot be opened: the run cannot go on.
bool openLibraries(corvane::Config& config);
void closeLibraries(corvane::Config& config);

}  // namespace movra

#endif  // MOVRA_FRAME_LIBRARIES_H_
