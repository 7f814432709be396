// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "os/link_record.h"

#include <cstddef>

#include "msgbase/win32_system.h"

namespace movra {

// Supplies the steps of a hard link made by a link record: the handle, the name and the ordered
// writes. The name has to come from linkRecordName, because writeLinkRecord sends it as it is,
// terminating null included. An empty name means failure and is for the caller to catch.
HANDLE openForLinkRecord(const std::string& existingPath) {
  return CreateFileA(existingPath.c_str(), FILE_WRITE_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::vector<wchar_t> linkRecordName(const std::string& path) {
  const std::wstring wide = msgbase::widePath(path);
  if (wide.empty()) return {};
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::vector<wchar_t> full(length);
  const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  // The sizing call counts the null, this one does not: C:\box\F.ZIP gives 13, then 12. A result
  // of 13 or more means the path no longer fits the buffer.
  if (written == 0 || written >= length) return {};
  full.resize(written + 1);
  return full;
}

bool writeLinkRecord(const std::vector<wchar_t>& name, const BackupWriter& write) {
  const DWORD nameBytes = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  WIN32_STREAM_ID header{};
  header.dwStreamId = BACKUP_LINK;
  header.dwStreamAttributes = 0;
  header.Size.QuadPart = nameBytes;
  header.dwStreamNameSize = 0;
  // sizeof would also count the name array and its padding, 24 bytes instead of 20.
  const DWORD headerBytes = static_cast<DWORD>(offsetof(WIN32_STREAM_ID, cStreamName));
  const bool linked = write(&header, headerBytes, false) && write(name.data(), nameBytes, false);
  // The call with abort set frees what BackupWrite kept between calls.
  write(nullptr, 0, true);
  return linked;
}

}  // namespace movra
