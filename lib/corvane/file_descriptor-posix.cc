#include "corvane/file_descriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

namespace corvane {

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int FileDescriptor::close() {
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc;
}

int failWithErrno(std::string* err, const std::string& path, int errnum) {
  if (err != nullptr) *err = path + ": " + std::generic_category().message(errnum);
  errno = errnum;
  return -1;
}

int openFile(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

// Opens `path` with `flags` and keeps it only when fstat shows a regular file. O_NONBLOCK keeps
// the open of a FIFO from waiting for a writer before it can be refused.
int openRegular(const std::string& path, int flags, struct stat* st) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  const int fd = openFile(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int errnum = 0;
  if (fstat(fd, st) != 0) {
    errnum = errno;
  } else if (!S_ISREG(st->st_mode)) {
    errnum = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
  }
  if (errnum == 0) return fd;
  ::close(fd);
  errno = errnum;
  return -1;
}

}  // namespace

int openRegularFile(const std::string& path, struct stat* st) {
  return openRegular(path, O_RDONLY, st);
}

int openRegularEntry(const std::string& path, int flags, struct stat* st) {
  return openRegular(path, flags | O_NOFOLLOW, st);
}

std::string regularEntryError(int errnum) {
  if (errnum == ELOOP) return "is a symbolic link";
  if (errnum == EINVAL || errnum == EISDIR) return "is not a regular file";
  return std::generic_category().message(errnum);
}

ssize_t readSome(int fd, unsigned char* buf, size_t len) {
  ssize_t n;
  do {
    n = ::read(fd, buf, len);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool writeAll(int fd, std::string_view data, size_t* written) {
  return writeAll(fd, reinterpret_cast<const unsigned char*>(data.data()), data.size(), written);
}

bool writeAll(int fd, const unsigned char* buf, size_t len, size_t* written) {
  while (len > 0) {
    const ssize_t n = ::write(fd, buf, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buf += n;
    len -= static_cast<size_t>(n);
    if (written != nullptr) *written += static_cast<size_t>(n);
  }
  return true;
}

int createHiddenFile(std::string_view dir, std::string_view stem, mode_t mode, std::string* tmp) {
  // Process-wide: names must differ between all threads of the process, whatever they write.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = std::string(dir) + "." + std::string(stem) + "-" + std::to_string(getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + ".tmp";
    const int fd = openFile(*tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void syncDirectory(std::string_view dir) {
  const std::string path = dir.empty() ? std::string(".") : std::string(dir);
  FileDescriptor fd(openFile(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) (void)fsync(fd.get());
}

std::vector<unsigned char>& chunkBuffer() {
  thread_local std::vector<unsigned char> buffer(1 << 20);
  return buffer;
}

}  // namespace corvane
