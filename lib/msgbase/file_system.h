// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Small file-system helpers of the message-base library, also used by the configuration library
// and the program.
#ifndef MSGBASE_FILE_SYSTEM_H_
#define MSGBASE_FILE_SYSTEM_H_

#include <string>

namespace msgbase {

// Creates every missing directory of `path`, which may end with a separator. Returns 0 when the
// whole path exists as a directory afterwards (also when nothing had to be made), non-zero when a
// level cannot be made (a component is a file, permission denied, an empty path), with errno
// saying why.
int _createDirectoryTree(const std::string& path);

// True when `path` names an existing regular file (a symbolic link to one counts).
bool fexist(const std::string& path);

// True when `path` names an existing directory; a trailing separator is accepted.
bool direxist(const std::string& path);

}  // namespace msgbase

#endif  // MSGBASE_FILE_SYSTEM_H_
