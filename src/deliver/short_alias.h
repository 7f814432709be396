// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Files for links that take 8.3 names only: a file whose name is no 8.3 name goes to such a link
// under an alias, a further name of the file made of the digits of its TIC file's name and (up
// to three characters of) its extension, beside the TIC file. The TIC's File names the alias and
// its Lfile the long name; the flow file lists the alias to be removed once sent.
#ifndef MOVRA_DELIVER_SHORT_ALIAS_H_
#define MOVRA_DELIVER_SHORT_ALIAS_H_

#include <string>

#include "corvane/config.h"
#include "tic/tic.h"

namespace movra {

// Whether `name` fits 8.3, in any letter case: at most eight characters, a dot and three.
bool fitsShortName(const std::string& name);

// Whether the link gets the file named `fileName` under an alias.
bool needsShortAlias(const corvane::Link& link, const std::string& fileName);

// The alias name for the TIC file name `ticName` (eight hex digits) and the file `fileName`.
std::string shortAliasName(const std::string& ticName, const std::string& fileName);

// Gives the file `filePath` the further name `dir` + `alias` (a hard link, or a copy where there
// can be none); true also when that name is the file already.
bool makeShortAlias(const std::string& filePath, const std::string& aliasPath);

// The TIC gets its long name in Lfile when its File is no 8.3 name and it has none.
void keepLongName(TicRecord& tic);

}  // namespace movra

#endif  // MOVRA_DELIVER_SHORT_ALIAS_H_
