// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include <system_error>

#include "os/free_space.h"

namespace movra {

// Asks for the sizes and then for the root of the volume holding the path, which serves as the id;
// `space` is filled only when both succeed.
bool fileSystemSpace(const std::string& path, FileSystemSpace* space, std::string* err) {
  ULARGE_INTEGER available, total;
  char volume[MAX_PATH + 1];
  if (!GetDiskFreeSpaceExA(path.c_str(), &available, &total, nullptr) ||
      !GetVolumePathNameA(path.c_str(), volume, sizeof volume)) {
    *err = path + ": " + std::system_category().message(static_cast<int>(GetLastError()));
    return false;
  }
  space->id = volume;
  // The caller's share, which a disk quota can make smaller than the volume's free bytes.
  space->available = available.QuadPart;
  space->total = total.QuadPart;
  return true;
}

}  // namespace movra
