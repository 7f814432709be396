// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The hard link of the backup-stream build: a link record written into the file's backup stream.
#include <windows.h>

#include <string>
#include <vector>

#include "msgbase/file_faults.h"
#include "os/hardlink.h"
#include "os/link_record.h"

namespace movra {

bool makeHardLink(const std::string& existingPath, const std::string& newPath) {
  if (msgbase::fileCallFails(msgbase::FileCall::kLink)) return false;
  const std::vector<wchar_t> name = linkRecordName(newPath);
  if (name.empty()) return false;
  HANDLE file = openForLinkRecord(existingPath);
  if (file == INVALID_HANDLE_VALUE) return false;
  void* context = nullptr;
  const bool linked = writeLinkRecord(name, [&](const void* data, DWORD size, bool abort) {
    DWORD written = 0;
    return BackupWrite(file, static_cast<BYTE*>(const_cast<void*>(data)), size, &written,
                       abort ? TRUE : FALSE, FALSE, &context) &&
           written == size;
  });
  CloseHandle(file);
  return linked;
}

}  // namespace movra
