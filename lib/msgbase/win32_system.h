// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Helpers the Windows files of every library share (the *-win32.cc files alone include this).
#ifndef MSGBASE_WIN32_SYSTEM_H_
#define MSGBASE_WIN32_SYSTEM_H_

#include <string>

namespace msgbase {

// The errno value nearest to the thread's last system error, so that callers on both
// platforms share one set of messages.
int errnoOfLastError();

// `path` in the code page the file-name calls use (ANSI, or OEM after SetFileApisToOEM),
// widened for the calls that take UTF-16 names; empty when it cannot be converted.
std::wstring widePath(const std::string& path);

}  // namespace msgbase

#endif  // MSGBASE_WIN32_SYSTEM_H_
