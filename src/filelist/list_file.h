// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A file of the file list (the text list, the dirlist, the JSON list, a page of the site) put in
// place: written beside and renamed, so that a reader never sees half of one.
#ifndef MOVRA_FILELIST_LIST_FILE_H_
#define MOVRA_FILELIST_LIST_FILE_H_

#include <string>
#include <string_view>

#include "corvane/file_replacement.h"
#include "run/context.h"

namespace movra {

// Renames a file written beside into place. One that could not be opened (`openError` says
// why) or written is logged and makes the run end non-zero, for a BBS or a web server would go
// on showing the old one. True when it is in place.
bool commitListFile(RunContext& context, corvane::FileReplacement& file,
                    const std::string& openError);

// Writes `text` as the whole of `path`, as commitListFile puts it in place.
bool writeListFile(RunContext& context, const std::string& path, std::string_view text);

// As writeListFile, but a file that holds `text` already is left as it is: a site of many
// pages, most of them the same from one run to the next, is not written anew every time (nor
// served anew to caches that look at the time).
bool updateListFile(RunContext& context, const std::string& path, std::string_view text);

}  // namespace movra

#endif  // MOVRA_FILELIST_LIST_FILE_H_
