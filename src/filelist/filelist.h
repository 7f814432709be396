// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The list of all files of all listed areas, with an optional list of their directories.
#ifndef MOVRA_FILELIST_FILELIST_H_
#define MOVRA_FILELIST_FILELIST_H_

#include <string>

#include "corvane/file_replacement.h"
#include "run/context.h"

namespace movra {

// The "filelist" command: filelistFile (and dirlistFile) from the command line.
void writeFilelist(RunContext& context);

// Lists one area onto `out` and tidies its files.bbs; adds to the totals.
void listArea(RunContext& context, const std::string& name, const std::string& directory,
              const std::string& description, corvane::FileReplacement& out, bool bbs,
              uint32_t* totalFiles, uint64_t* totalSize);

}  // namespace movra

#endif  // MOVRA_FILELIST_FILELIST_H_
