// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

#include "msgbase/durable.h"
#include "msgbase/file_faults.h"
#include "msgbase/file_io.h"
#include "msgbase/lock.h"

namespace msgbase {

// Does positioned reads and writes on a descriptor, and removes and links files by path. Each
// transfer carries its own offset, so the descriptor's file position plays no part, and it loops
// until the full length is moved or an error ends it. The reads, writes, removals and links ask
// fileCallFails first, so a test's fault returns through the same result as a real failure.
int openRandomAccess(const std::string& path, int flags) {
  return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

bool isRegularFile(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool RandomFile::readAt(int64_t offset, size_t length, std::string* data) {
  if (fileCallFails(FileCall::kRead)) return fail("read error");
  data->resize(length);
  size_t done = 0;
  while (done < length) {
    // A short read continues where it stopped: if 6 of 10 bytes arrive, the next call asks for 4
    // at offset + 6.
    ssize_t n =
        ::pread(fd_, data->data() + done, length - done, offset + static_cast<int64_t>(done));
    // Interrupted by a signal before anything moved: done is unchanged, so the same range is asked
    // for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("read error");
    // The file ends inside the range. This is no system error and sets no errno, so the message is
    // written directly.
    if (n == 0) {
      error_ = path_ + ": unexpected end of file";
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool RandomFile::writeAt(int64_t offset, std::string_view data) {
  if (fileCallFails(FileCall::kWrite)) return fail("write error");
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n =
        ::pwrite(fd_, data.data() + done, data.size() - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("write error");
    done += static_cast<size_t>(n);
  }
  return true;
}

int64_t RandomFile::size() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    fail("cannot stat");
    return -1;
  }
  return st.st_size;
}

void RandomFile::unlockFirstByte() {
  struct flock unlock {};
  unlock.l_type = F_UNLCK;
  unlock.l_whence = SEEK_SET;
  unlock.l_start = 0;
  // One byte only; a length of 0 would mean everything to the end of the file.
  unlock.l_len = 1;
  fcntl(fd_, F_SETLK, &unlock);
}

bool removeFile(const std::string& path) {
  if (fileCallFails(FileCall::kUnlink)) return false;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

LinkResult linkNoReplace(const std::string& from, const std::string& to) {
  if (fileCallFails(FileCall::kLink)) return LinkResult::kFailed;
  // link never replaces an existing name, so the test and the creation are one step; `from` stays
  // in place.
  if (::link(from.c_str(), to.c_str()) == 0) {
    noteWritten(to);
    return LinkResult::kDone;
  }
  return errno == EEXIST ? LinkResult::kExists : LinkResult::kFailed;
}

}  // namespace msgbase
