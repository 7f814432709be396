#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "frame/lock_file.h"

namespace movra {

// Other processes may read the lock file but not write it while we hold it open.
int openLockFile(const std::string& path, LockMode mode) {
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              mode == LockMode::kExclusive ? CREATE_NEW : OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

bool writeLockMark(int fd) {
  return _write(fd, " ", 1) == 1;
}

void closeLockFile(int fd) {
  _close(fd);
}

}  // namespace movra
