// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "msgbase/lock.h"

namespace msgbase {

int lock(int fd, long offset, long length) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || offset < 0 || length < 0) return -1;
  // LockFileEx has no "to any later end": the largest range past `offset` stands for it.
  const uint64_t bytes =
      length == 0 ? UINT64_MAX - static_cast<uint64_t>(offset) : static_cast<uint64_t>(length);
  OVERLAPPED at{};
  // LockFileEx takes the start as two 32-bit halves. `long` has 32 bits on Windows, so it is
  // widened before the shift by 32.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  const BOOL held = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                               static_cast<DWORD>(bytes), static_cast<DWORD>(bytes >> 32), &at);
  return held ? 0 : -1;
}

int setfsize(int fd, long size) {
  if (size < 0) return -1;
  return _chsize_s(fd, size) == 0 ? 0 : -1;
}

}  // namespace msgbase
