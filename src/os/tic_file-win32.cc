// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <system_error>

#include "msgbase/win32_system.h"
#include "os/tic_file.h"

namespace movra {

// The share mode lets others read the file while it is open but not write it.
std::FILE* openTicShared(const std::string& path, std::string* err) {
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = std::generic_category().message(msgbase::errnoOfLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    *err = "cannot open";
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "rb");
  if (!file) {
    *err = "cannot open";
    _close(fd);
  }
  return file;
}

void closeTicShared(std::FILE* file) {
  std::fclose(file);
}

}  // namespace movra
