// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Hard links through the backup interface, for Windows systems without CreateHardLink: the new
// name goes into the existing file's backup stream as a link record, which NTFS turns into a
// further directory entry. Windows only (the -win32.cc files alone include this). The steps
// stand apart from BackupWrite so that tests see them, since wine's BackupWrite does nothing.
#ifndef MOVRA_OS_LINK_RECORD_H_
#define MOVRA_OS_LINK_RECORD_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace movra {

// Opens `existingPath` for writing its attributes only, which a read-only file allows, and
// shares it for reading, writing and removing, so that a mailer holding it open still can;
// INVALID_HANDLE_VALUE when it cannot.
HANDLE openForLinkRecord(const std::string& existingPath);

// The full UTF-16 form of `path` with its terminating null, as the link record carries it;
// empty when the path cannot be converted or expanded.
std::vector<wchar_t> linkRecordName(const std::string& path);

// One BackupWrite call: `size` bytes at `data`, or with `abort` the call that ends the context.
using BackupWriter = std::function<bool(const void* data, DWORD size, bool abort)>;

// Writes the link record for `name` through `write`: the WIN32_STREAM_ID header (BACKUP_LINK,
// no attributes, the name's size in bytes, no stream name), the name, and then the call that
// ends the backup context, whatever came before. True when the name was written.
bool writeLinkRecord(const std::vector<wchar_t>& name, const BackupWriter& write);

}  // namespace movra

#endif  // MOVRA_OS_LINK_RECORD_H_
