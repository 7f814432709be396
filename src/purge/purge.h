// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// `movra purge`: files of the file areas past their age or beyond the newest ones an area keeps
// go with their files.bbs entries, and refused TIC files past refusedDays leave the inbounds.
#ifndef MOVRA_PURGE_PURGE_H_
#define MOVRA_PURGE_PURGE_H_

#include "run/context.h"

namespace movra {

// The areas named on the command line, or all; with --dry-run only what would go is listed.
void purgeAreas(RunContext& context);

}  // namespace movra

#endif  // MOVRA_PURGE_PURGE_H_
