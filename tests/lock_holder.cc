// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// lock_holder FILE RELEASE: the other process of the lock tests, on every platform. Takes the
// lock of the first byte of FILE (msgbase/lock.h), writes "L" to standard output when it holds
// it and "F" when it does not, and ends, dropping the lock, once RELEASE exists (after a minute
// at most).
#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "msgbase/file_io.h"
#include "msgbase/lock.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int fd = msgbase::openRandomAccess(argv[1], O_RDWR);
  std::fputs(fd >= 0 && msgbase::lock(fd, 0, 1) == 0 ? "L" : "F", stdout);
  std::fflush(stdout);
  std::error_code ec;
  for (int waited = 0; waited < 6000 && !std::filesystem::exists(argv[2], ec); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
