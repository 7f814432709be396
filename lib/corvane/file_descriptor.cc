// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/file_descriptor.h"

#include <errno.h>
#include <unistd.h>

#include <system_error>

#include "msgbase/file_faults.h"
#include "msgbase/temporaries.h"

namespace corvane {

// Builds on the platform's system calls and passes failures on through errno, which failWithErrno
// turns into text. writeAll repeats writeSome until nothing is left, and createHiddenFile pairs
// generated names with createNewFile until one is free.
void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int FileDescriptor::close() {
  // A failing close still releases the descriptor, as a late write error at close does.
  const bool fails = msgbase::fileCallFails(msgbase::FileCall::kClose);
  // Keeps the errno of the simulated failure, since the real close below may change it.
  const int errnum = errno;
  const int rc = ::close(fd_);
  if (fails) {
    errno = errnum;
    fd_ = -1;
    return -1;
  }
  fd_ = -1;
  return rc;
}

int failWithErrno(std::string* err, const std::string& path, int errnum) {
  if (err != nullptr) *err = path + ": " + std::generic_category().message(errnum);
  errno = errnum;
  return -1;
}

std::string regularEntryError(int errnum) {
  if (errnum == ELOOP) return "is a symbolic link";
  if (errnum == EINVAL || errnum == EISDIR) return "is not a regular file";
  return std::generic_category().message(errnum);
}

bool writeAll(int fd, const unsigned char* buf, size_t len, size_t* written) {
  while (len > 0) {
    const ssize_t n = writeSome(fd, buf, len);
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;  // a write that takes nothing: the disk is full
      return false;
    }
    buf += n;
    len -= static_cast<size_t>(n);
    // Adds to the caller's count without resetting it, so the caller must start it at zero.
    if (written != nullptr) *written += static_cast<size_t>(n);
  }
  return true;
}

bool writeAll(int fd, std::string_view data, size_t* written) {
  return writeAll(fd, reinterpret_cast<const unsigned char*>(data.data()), data.size(), written);
}

int createHiddenFile(std::string_view dir, std::string_view stem, std::string* tmp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = msgbase::temporaryName(std::string(dir), stem);
    const int fd = createNewFile(*tmp, 0600);
    // Only a name already taken leads to another attempt; other errors return at once with errno
    // intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool isHiddenFileName(std::string_view name) {
  return msgbase::isTemporaryName(name);
}

std::vector<unsigned char>& chunkBuffer() {
  // Callers on one thread share this buffer, so its contents last only until the next user fills
  // it.
  thread_local std::vector<unsigned char> buffer(1 << 20);
  return buffer;
}

}  // namespace corvane
