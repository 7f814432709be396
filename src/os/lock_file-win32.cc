// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "msgbase/win32_system.h"
#include "os/lock_file.h"

namespace movra {
namespace {

constexpr int kOpenTries = 50;

}  // namespace

// Other processes may read the lock file but not write it while we hold it open. An advisory
// lock file is shared with writers, so that a second instance gets as far as the byte lock and
// reports it held; that lock keeps every other process from writing the byte.
int openLockFile(const std::string& path, LockMode mode) {
  const bool exclusive = mode == LockMode::kExclusive;
  HANDLE handle;
  for (int attempt = 1;; ++attempt) {
    handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         exclusive ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         exclusive ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) break;
    // While the run before removes the file, it is held for deletion for a moment.
    const DWORD error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) ||
        attempt == kOpenTries) {
      errno = msgbase::errnoOfLastError();  // EEXIST: another run's lock file is there
      return -1;
    }
    Sleep(10);
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

// A byte another process has locked cannot be written here; the lock that follows tells that
// it is held.
bool writeLockMark(int fd) {
  return _write(fd, " ", 1) == 1 || GetLastError() == ERROR_LOCK_VIOLATION;
}

void closeLockFile(int fd) {
  _close(fd);
}

// An open lock file cannot be removed (it is not shared for deletion): closed first, it goes
// unless a waiting run has it open already, which then holds the lock on it.
void removeLockFile(int fd, const std::string& path) {
  if (fd >= 0) _close(fd);
  DeleteFileA(path.c_str());
}

// The lock file is opened without FILE_SHARE_DELETE: while it is held nobody removes it or
// renames it away, so the file held is the one at the path.
bool lockFileIsAtPath(int, const std::string&) {
  return true;
}

}  // namespace movra
