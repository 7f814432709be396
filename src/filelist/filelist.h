// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The list of all files of all listed areas: as text, with an optional list of their
// directories, as a static HTML site, as JSON.
#ifndef MOVRA_FILELIST_FILELIST_H_
#define MOVRA_FILELIST_FILELIST_H_

#include "run/context.h"

namespace movra {

// The "filelist" command: filelistFile (and dirlistFile), htmlDir and jsonFile from the command
// line, each when given.
void writeFilelist(RunContext& context);

}  // namespace movra

#endif  // MOVRA_FILELIST_FILELIST_H_
