/*
 * Builds the shared file operations on writeSome, createNewFile and currentProcessId. Failures
 * travel through errno: writeAll and createHiddenFile leave the cause there, and failWithErrno
 * turns it into text. createHiddenFile and isHiddenFileName must agree on one name pattern, so a
 * change to either needs the other.
 */
#include "corvane/file_descriptor.h"

#include <errno.h>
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
  // Cleared even when ::close fails: the destructor would otherwise close the same number again,
  // which another thread may have been given by then.
  fd_ = -1;
  return rc;
}

int failWithErrno(std::string* err, const std::string& path, int errnum) {
  if (err != nullptr) *err = path + ": " + std::generic_category().message(errnum);
  // Set last, since building the text can change errno.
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
    // Added to, not set, so the caller starts the count at zero.
    if (written != nullptr) *written += static_cast<size_t>(n);
  }
  return true;
}

bool writeAll(int fd, std::string_view data, size_t* written) {
  return writeAll(fd, reinterpret_cast<const unsigned char*>(data.data()), data.size(), written);
}

int createHiddenFile(std::string_view dir, std::string_view stem, unsigned permissions,
                     std::string* tmp) {
  // Process-wide: names must differ between all threads of the process, whatever they write.
  static std::atomic<unsigned> counter{0};
  // Only a taken name leads to another try; other errors return at once. With dir "out/", stem
  // "a.txt", process 41 and counter 7 the name is "out/.a.txt-41-7.tmp".
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = std::string(dir) + "." + std::string(stem) + "-" + std::to_string(currentProcessId()) +
           "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
    const int fd = createNewFile(*tmp, permissions);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool isHiddenFileName(std::string_view name) {
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() < 1 + kEnd.size() || name.front() != '.' || !name.ends_with(kEnd)) return false;
  name.remove_suffix(kEnd.size());
  // "-PID-N" before the end, each a run of digits.
  for (int number = 0; number < 2; ++number) {
    // Searching from the end lets the stem hold dashes: ".a-b-41-7" becomes ".a-b-41", then
    // ".a-b".
    const size_t dash = name.find_last_of('-');
    if (dash == std::string_view::npos || dash + 1 == name.size()) return false;
    for (char c : name.substr(dash + 1)) {
      if (c < '0' || c > '9') return false;
    }
    name = name.substr(0, dash);
  }
  // A stem must remain after the dot: ".-41-7.tmp" leaves "." and is refused.
  return name.size() > 1;
}

std::vector<unsigned char>& chunkBuffer() {
  thread_local std::vector<unsigned char> buffer(1 << 20);
  return buffer;
}

}  // namespace corvane
