// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/edit_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "corvane/file_descriptor.h"

namespace corvane {
namespace {

constexpr int kWaitSteps = 3000;  // of ten milliseconds
constexpr useconds_t kWaitStep = 10000;

int fail(std::string* err, const std::string& path, const std::string& cause) {
  if (err != nullptr) *err = path + ": " + cause;
  return -1;
}

// Whether `fd` is still the file that `path` names: an editor that renamed new content over
// the path while we waited has left us holding the lock of a file nobody reads any more.
bool stillNamed(int fd, const std::string& path) {
  struct stat held = {}, named = {};
  return fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

EditLock::~EditLock() {
  release();
}

void EditLock::release() {
  // flock belongs to the open file, not to the process (as fcntl locks do), so that reading
  // the same file through another descriptor meanwhile does not give it up.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int EditLock::acquire(const std::string& path, std::string* err) {
  release();
  for (int step = 0; step < kWaitSteps; ++step) {
    FileMetadata meta;
    const int fd = openRegularFile(path, &meta);
    if (fd < 0) return fail(err, path, std::strerror(errno));
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        const int errnum = errno;
        ::close(fd);
        return fail(err, path, std::strerror(errnum));
      }
      if (++step >= kWaitSteps) {
        ::close(fd);
        return fail(err, path, "another process keeps it locked for editing");
      }
      usleep(kWaitStep);
    }
    if (stillNamed(fd, path)) {
      fd_ = fd;
      return 0;
    }
    ::close(fd);
  }
  return fail(err, path, "another process keeps it locked for editing");
}

}  // namespace corvane
