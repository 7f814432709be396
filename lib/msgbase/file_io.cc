// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/file_io.h"
#include "msgbase/file_faults.h"

#include <fcntl.h>
#include <unistd.h>  // close(), which mingw has as well

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "msgbase/durable.h"
#include "msgbase/lock.h"

namespace msgbase {

// Holds one descriptor in fd_, closed on close(), on destruction, before a reopening and before
// another file is moved in. open() turns the mode into flags, and truncate() and lockFirstByte()
// then work on that fd_. Failed calls end in fail(), which makes the error text and both flags
// from errno; a lock timeout sets the text alone.
RandomFile::~RandomFile() {
  close();
}

RandomFile::RandomFile(RandomFile&& other) noexcept {
  *this = std::move(other);
}

RandomFile& RandomFile::operator=(RandomFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    // Without this the destructor of `other` would close the descriptor now held here.
    other.fd_ = -1;
  }
  return *this;
}

bool RandomFile::open(const std::string& path, OpenMode mode) {
  close();
  path_ = path;
  int flags = 0;
  switch (mode) {
    case OpenMode::kRead:
      flags = O_RDONLY;
      break;
    case OpenMode::kReadWrite:
      flags = O_RDWR;
      break;
    case OpenMode::kCreate:
      flags = O_RDWR | O_CREAT;
      break;
    case OpenMode::kExclusive:
      flags = O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  fd_ = fileCallFails(FileCall::kOpen) ? -1 : openRandomAccess(path, flags);
  if (fd_ < 0) return fail("cannot open");
  if (mode != OpenMode::kExclusive && !isRegularFile(fd_)) {  // one just made is ours
    close();
    // Set after close(), which may itself change errno, as fail() reads it next.
    errno = EISDIR;
    return fail("not a regular file");
  }
  // What a message base writes must be on disk before its point of no return.
  if (mode != OpenMode::kRead) noteWritten(path);
  return true;
}

void RandomFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Call with errno still as the failure left it. Both flags are set anew each time.
bool RandomFile::fail(const char* what) {
  exists_ = errno == EEXIST;
  missing_ = errno == ENOENT;
  error_ = path_ + ": " + what + ": " + std::generic_category().message(errno);
  return false;
}

bool RandomFile::truncate(int64_t size) {
  if (fileCallFails(FileCall::kFtruncate)) return fail("cannot set size");
  if (setfsize(fd_, static_cast<long>(size)) != 0) return fail("cannot set size");
  return true;
}

bool RandomFile::lockFirstByte(int waitMs) {
  // Tries before waiting, so waitMs 0 makes one attempt and 25 makes four, with 30 ms slept
  // between them.
  for (int waited = 0;; waited += 10) {
    if (lock(fd_, 0, 1) == 0) return true;
    if (waited >= waitMs) {
      error_ = path_ + ": locked by another process";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace msgbase
