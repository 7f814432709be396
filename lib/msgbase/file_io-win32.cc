// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "msgbase/durable.h"
#include "msgbase/file_faults.h"
#include "msgbase/file_io.h"
#include "msgbase/lock.h"
#include "msgbase/win32_system.h"

namespace msgbase {
namespace {

// Does the same positioned I/O, removal and no-replace move through Win32 calls, reached from the
// C runtime descriptor by way of its handle. Every transfer passes its offset in an OVERLAPPED
// built by at() and loops in chunks until the full length is moved. Win32 reports errors through
// GetLastError, so failures are turned into errno values before they are reported, which keeps
// them in the same form as the faults set by fileCallFails.
HANDLE handleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

OVERLAPPED at(int64_t offset) {
  // The 64-bit offset is split in two halves: 0x100000002 gives Offset 2 and OffsetHigh 1.
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return where;
}

}  // namespace

int openRandomAccess(const std::string& path, int flags) {
  // _O_BINARY stops the runtime from translating line ends, and _O_NOINHERIT keeps the descriptor
  // out of child processes.
  return ::_open(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool isRegularFile(int fd) {
  struct _stat64 st {};
  return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

bool RandomFile::readAt(int64_t offset, size_t length, std::string* data) {
  if (fileCallFails(FileCall::kRead)) return fail("read error");
  data->resize(length);
  size_t done = 0;
  while (done < length) {
    OVERLAPPED where = at(offset + static_cast<int64_t>(done));
    DWORD n = 0;
    // The call counts in a 32-bit DWORD, so a large read goes in pieces of at most 1 GiB: 2.5 GiB
    // takes at least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 30));
    // A read with an explicit offset at the end of the file fails with ERROR_HANDLE_EOF; it is let
    // through here with n at 0, so that the check below reports it as an unexpected end.
    if (!ReadFile(handleOf(fd_), data->data() + done, chunk, &n, &where) &&
        GetLastError() != ERROR_HANDLE_EOF) {
      errno = errnoOfLastError();
      return fail("read error");
    }
    if (n == 0) {
      error_ = path_ + ": unexpected end of file";
      return false;
    }
    done += n;
  }
  return true;
}

bool RandomFile::writeAt(int64_t offset, std::string_view data) {
  if (fileCallFails(FileCall::kWrite)) return fail("write error");
  size_t done = 0;
  while (done < data.size()) {
    OVERLAPPED where = at(offset + static_cast<int64_t>(done));
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    // A write that succeeds but moves nothing is taken as an error too, since the loop would
    // otherwise never advance.
    if (!WriteFile(handleOf(fd_), data.data() + done, chunk, &n, &where) || n == 0) {
      errno = errnoOfLastError();
      return fail("write error");
    }
    done += n;
  }
  return true;
}

int64_t RandomFile::size() {
  const int64_t bytes = _filelengthi64(fd_);
  if (bytes < 0) fail("cannot stat");
  return bytes;
}

void RandomFile::unlockFirstByte() {
  OVERLAPPED first = at(0);
  UnlockFileEx(handleOf(fd_), 0, 1, 0, &first);
}

bool removeFile(const std::string& path) {
  if (fileCallFails(FileCall::kUnlink)) return false;
  // A file or directory that is already gone counts as removed.
  return DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
         GetLastError() == ERROR_PATH_NOT_FOUND;
}

// Without REPLACE_EXISTING the rename fails on an existing name, so no hard link is needed (the
// backup-stream build runs where there is none); `from` goes, which callers allow for.
LinkResult linkNoReplace(const std::string& from, const std::string& to) {
  // Asks about kRename, not kLink, because the call made here is a move.
  if (fileCallFails(FileCall::kRename)) return LinkResult::kFailed;
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    noteWritten(to);
    return LinkResult::kDone;
  }
  errno = errnoOfLastError();
  return errno == EEXIST ? LinkResult::kExists : LinkResult::kFailed;
}

}  // namespace msgbase
