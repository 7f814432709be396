// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The list of all files of all listed areas, with an optional list of their directories.
#ifndef MOVRA_FILELIST_FILELIST_H_
#define MOVRA_FILELIST_FILELIST_H_

#include "run/context.h"

namespace movra {

// The "filelist" command: filelistFile (and dirlistFile) from the command line.
void writeFilelist(RunContext& context);

}  // namespace movra

#endif  // MOVRA_FILELIST_FILELIST_H_
