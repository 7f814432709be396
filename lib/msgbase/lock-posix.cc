// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/lock.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace msgbase {

int lock(int fd, long offset, long length) {
  struct flock range = {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = offset;
  range.l_len = length;
  // F_SETLK returns at once with an error when another process holds the range.
  return fcntl(fd, F_SETLK, &range) == 0 ? 0 : -1;
}

int setfsize(int fd, long size) {
  if (size < 0) return -1;
  int rc;
  do {
    // A signal can interrupt ftruncate, so EINTR is retried; any other error ends the loop.
    rc = ftruncate(fd, size);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : -1;
}

}  // namespace msgbase
