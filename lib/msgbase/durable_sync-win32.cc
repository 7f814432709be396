// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include <cerrno>

#include "msgbase/durable_sync.h"
#include "msgbase/file_faults.h"

namespace msgbase {
namespace {

int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

// FlushFileBuffers on `path` opened for writing (which it needs), sharing it with everyone.
int flushAt(const std::string& path, DWORD flags) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return errnoOf(GetLastError());
  int errnum = FlushFileBuffers(h) ? 0 : errnoOf(GetLastError());
  CloseHandle(h);
  return errnum;
}

}  // namespace

// A volume can be flushed whole only by an administrator: the files are flushed one by one.
bool canSyncFileSystems() {
  return false;
}

int syncFileSystemOf(const std::string&) {
  return ENOSYS;
}

// Never asked for: no file system is synced whole here.
bool fileSystemOf(const std::string&, uint64_t*) {
  return false;
}

int syncFileAt(const std::string& path) {
  if (fileCallFails(FileCall::kFsync)) return errno;
  int errnum = flushAt(path, FILE_ATTRIBUTE_NORMAL);
  return errnum == ENOENT || errnum == EACCES ? 0 : errnum;
}

// NTFS journals its directories: their entries need no flush of their own.
int syncDirectoryAt(const std::string&) {
  if (fileCallFails(FileCall::kFsync)) return errno;
  return 0;
}

}  // namespace msgbase
