// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "msgbase/durable_sync.h"
#include "msgbase/file_faults.h"

namespace msgbase {
namespace {

// Runs `sync` on `path` opened read-only (enough for fsync and syncfs); 0 or an errno value.
template <typename Sync>
int withOpen(const std::string& path, int flags, Sync sync) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return errno;
  // errno is taken before close, which may overwrite it.
  int errnum = sync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return errnum;
}

}  // namespace

#ifdef __linux__
bool canSyncFileSystems() {
  return true;
}

int syncFileSystemOf(const std::string& dir) {
  if (fileCallFails(FileCall::kSyncfs)) return errno;
  int errnum = withOpen(dir, O_DIRECTORY, [](int fd) { return ::syncfs(fd); });
  // A directory that is gone counts as synced.
  return errnum == ENOENT ? 0 : errnum;
}
#else
bool canSyncFileSystems() {
  return false;
}

int syncFileSystemOf(const std::string&) {
  return ENOSYS;
}
#endif

bool fileSystemOf(const std::string& dir, uint64_t* id) {
  struct stat st {};
  // On false, syncFileSystems in durable.cc skips this directory and goes on with the others.
  if (::stat(dir.c_str(), &st) != 0) return false;
  *id = static_cast<uint64_t>(st.st_dev);
  return true;
}

int syncFileAt(const std::string& path) {
  if (fileCallFails(FileCall::kFsync)) return errno;
  // O_NOFOLLOW makes a symbolic link in the last place fail with ELOOP, which passes below as no
  // error, like a file that is gone. O_NONBLOCK keeps the open from waiting for a writer should
  // the path be a FIFO.
  int errnum = withOpen(path, O_NOFOLLOW | O_NONBLOCK, [](int fd) { return ::fsync(fd); });
  return errnum == ENOENT || errnum == ELOOP ? 0 : errnum;
}

int syncDirectoryAt(const std::string& dir) {
  if (fileCallFails(FileCall::kFsync)) return errno;
  // Unlike the file case, ENOENT is returned as it is; syncEach is the one that lets it pass.
  return withOpen(dir, O_DIRECTORY, [](int fd) { return ::fsync(fd); });
}

}  // namespace msgbase
