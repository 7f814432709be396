// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corvane/file_descriptor.h"
#include "msgbase/file_faults.h"

namespace corvane {
namespace {

int openFile(const std::string& path, int flags, mode_t mode = 0) {
  if (msgbase::fileCallFails(msgbase::FileCall::kOpen)) return -1;
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int64_t nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The inverse of nanoseconds(): 1500000000 gives 1 second and 500000000 nanoseconds.
struct timespec timespecOf(int64_t ns) {
  struct timespec t {};
  t.tv_sec = static_cast<time_t>(ns / 1000000000);
  t.tv_nsec = static_cast<long>(ns % 1000000000);
  return t;
}

void fillMetadata(const struct stat& st, FileMetadata* meta) {
  meta->size = st.st_size;
  meta->permissions = st.st_mode & 07777;
  meta->accessNanoseconds = nanoseconds(st.st_atim);
  meta->modifyNanoseconds = nanoseconds(st.st_mtim);
  meta->owner = st.st_uid;
  meta->group = st.st_gid;
}

// Opens `path` with `flags` and keeps it only when fstat shows a regular file. O_NONBLOCK keeps
// the open of a FIFO from waiting for a writer before it can be refused.
int openRegular(const std::string& path, int flags, FileMetadata* meta) {
  // c_str() would end at an embedded NUL and so open a different, shorter path.
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  const int fd = openFile(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int errnum = 0;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    errnum = errno;
  } else if (!S_ISREG(st.st_mode)) {
    errnum = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  if (errnum == 0) {
    fillMetadata(st, meta);
    return fd;
  }
  ::close(fd);
  // Set after the close, which may change errno itself.
  errno = errnum;
  return -1;
}

int accessFlags(FileAccess access) {
  return access == FileAccess::kRead ? O_RDONLY : O_RDWR;
}

}  // namespace

int openRegularFile(const std::string& path, FileMetadata* meta, FileAccess access) {
  return openRegular(path, accessFlags(access), meta);
}

// Refuses a symbolic link as the last part of the path; links among the directories before it are
// still followed.
int openRegularEntry(const std::string& path, FileMetadata* meta, FileAccess access) {
  return openRegular(path, accessFlags(access) | O_NOFOLLOW, meta);
}

// O_APPEND moves to the end of the file for each write, so that several writers do not overwrite
// one another.
int openForAppend(const std::string& path) {
  return openFile(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
}

// Without O_CREAT a file that has gone is an error, not a reason to start a new one.
int reopenForAppend(const std::string& path) {
  return openFile(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
}

// O_EXCL makes the check and the creation one step: when the name exists, even as a dangling link,
// this fails with EEXIST.
int createNewFile(const std::string& path, unsigned permissions) {
  return openFile(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                  static_cast<mode_t>(permissions));
}

ssize_t readSome(int fd, unsigned char* buf, size_t len) {
  if (msgbase::fileCallFails(msgbase::FileCall::kRead)) return -1;
  ssize_t n;
  do {
    n = ::read(fd, buf, len);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t writeSome(int fd, const unsigned char* buf, size_t len) {
  if (msgbase::fileCallFails(msgbase::FileCall::kWrite)) return -1;
  ssize_t n;
  do {
    n = ::write(fd, buf, len);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool cutFileTail(int fd, size_t bytes) {
  if (msgbase::fileCallFails(msgbase::FileCall::kFtruncate)) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  if (st.st_size < static_cast<off_t>(bytes)) {
    errno = EINVAL;
    return false;
  }
  return ftruncate(fd, st.st_size - static_cast<off_t>(bytes)) == 0;
}

// Follows links and, unlike the open functions, accepts what is not a regular file.
bool getFileMetadata(const std::string& path, FileMetadata* meta) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  fillMetadata(st, meta);
  return true;
}

bool setFileTimes(int fd, const FileMetadata& meta) {
  const struct timespec times[2] = {timespecOf(meta.accessNanoseconds),
                                    timespecOf(meta.modifyNanoseconds)};
  return futimens(fd, times) == 0;
}

// Only the mode decides the result; failing to keep the owner or group is tolerated.
bool keepOwnerAndPermissions(int fd, const FileMetadata& meta) {
  // The owner first: a change of owner may clear the set-id bits that the mode then restores.
  // Only root may give a file away; a member of the file's group may still keep the group.
  if ((meta.owner != geteuid() || meta.group != getegid()) &&
      fchown(fd, meta.owner, meta.group) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), meta.group) != 0) {
    // The file is ours now; its mode still holds.
  }
  return fchmod(fd, static_cast<mode_t>(meta.permissions)) == 0;
}

bool applyCreationMode(int fd, unsigned permissions) {
  // The umask can only be read by setting it: it is put back at once (the programs are
  // single-threaded while they write files).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return fchmod(fd, static_cast<mode_t>(permissions) & ~mask) == 0;
}

bool syncFile(int fd) {
  if (msgbase::fileCallFails(msgbase::FileCall::kFsync)) return false;
  return fsync(fd) == 0;
}

void syncDirectory(std::string_view dir) {
  if (msgbase::fileCallFails(msgbase::FileCall::kFsync)) return;
  const std::string path = dir.empty() ? std::string(".") : std::string(dir);
  FileDescriptor fd(openFile(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) (void)fsync(fd.get());
}

int renameReplacing(const char* from, const char* to) {
  if (msgbase::fileCallFails(msgbase::FileCall::kRename)) return -1;
  return ::rename(from, to);
}

int removeFileEntry(const std::string& path) {
  if (msgbase::fileCallFails(msgbase::FileCall::kUnlink)) return -1;
  return ::unlink(path.c_str());
}

int linkFile(const std::string& existing, const std::string& newPath) {
  if (msgbase::fileCallFails(msgbase::FileCall::kLink)) return -1;
  return ::link(existing.c_str(), newPath.c_str());
}

// Null times set both the access and the modification time to now.
bool touchFile(const std::string& path) {
  return ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0;
}

}  // namespace corvane
