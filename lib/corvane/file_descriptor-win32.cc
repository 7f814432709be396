// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "corvane/file_descriptor.h"
#include "msgbase/file_faults.h"
#include "msgbase/win32_system.h"

namespace corvane {
namespace {

// FILETIME counts 100 ns steps from 1601; the metadata counts nanoseconds from 1970.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;

// The two halves form one 64-bit count. A time 10,000,000 steps after the 1970 epoch gives
// 1,000,000,000 ns, one second; earlier times come out negative.
int64_t nanoseconds(const FILETIME& t) {
  const uint64_t steps = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  return (static_cast<int64_t>(steps) - kUnixEpochInFileTime) * 100;
}

// The inverse of nanoseconds(), except that the division drops what is finer than 100 ns: 250 ns
// becomes 2 steps.
FILETIME fileTime(int64_t ns) {
  const uint64_t steps = static_cast<uint64_t>(ns / 100 + kUnixEpochInFileTime);
  FILETIME t{};
  t.dwLowDateTime = static_cast<DWORD>(steps);
  t.dwHighDateTime = static_cast<DWORD>(steps >> 32);
  return t;
}

// The descriptor goes on owning the handle, so callers must not pass it to CloseHandle.
HANDLE handleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A descriptor of the C runtime for a file opened by CreateFileA (not inherited by children);
// -1 with errno set.
int openDescriptor(const std::string& path, DWORD access, DWORD disposition, int crtFlags,
                   DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  // c_str() would end at an embedded NUL, and the call would then open a file with a shorter name
  // than the one given.
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  if (msgbase::fileCallFails(msgbase::FileCall::kOpen)) return -1;
  // Sharing all three kinds of access lets others read, write, rename or delete the file while
  // this descriptor is open.
  HANDLE handle =
      CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = msgbase::errnoOfLastError();
    return -1;
  }
  // On success the descriptor owns the handle, and closing it closes both; only a failure leaves
  // the handle to be closed here. _O_BINARY keeps the runtime from translating line ends, so byte
  // counts match the file.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), crtFlags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

// Windows keeps only the read-only attribute of what the mode says.
unsigned permissionsOf(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

// The by-handle and the by-name information of a file have the same fields.
template <typename Information>
void fillMetadata(const Information& info, FileMetadata* meta) {
  // The high half is widened before the shift, which would not fit in 32 bits: high 1 and low 5
  // give 4294967301.
  meta->size =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  meta->permissions = permissionsOf(info.dwFileAttributes);
  meta->accessNanoseconds = nanoseconds(info.ftLastAccessTime);
  meta->modifyNanoseconds = nanoseconds(info.ftLastWriteTime);
}

// Opens a regular file; with `followLinks` false a reparse point (a symbolic link, a junction)
// is refused with ELOOP instead of being followed.
int openRegular(const std::string& path, FileMetadata* meta, FileAccess access, bool followLinks) {
  const bool update = access == FileAccess::kReadWrite;
  // CreateFileA without backup semantics refuses a directory with an access error, so the
  // directory is recognised beforehand to report EISDIR. When the attributes cannot be read, the
  // open below goes ahead and sets errno itself.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EISDIR;
    return -1;
  }
  const int fd = openDescriptor(path, update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                OPEN_EXISTING, update ? _O_RDWR : _O_RDONLY,
                                followLinks ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_OPEN_REPARSE_POINT);
  if (fd < 0) return -1;
  BY_HANDLE_FILE_INFORMATION info{};
  // Pipes and character devices such as the console are not of the disk type and are refused
  // before anything is read from them.
  if (GetFileType(handleOf(fd)) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handleOf(fd), &info)) {
    ::_close(fd);
    errno = EINVAL;
    return -1;
  }
  // When a link was followed, these attributes are those of its target; the link's own attribute
  // shows only if it was opened with FILE_FLAG_OPEN_REPARSE_POINT.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    ::_close(fd);
    errno = ELOOP;
    return -1;
  }
  fillMetadata(info, meta);
  return fd;
}

}  // namespace

int openRegularFile(const std::string& path, FileMetadata* meta, FileAccess access) {
  return openRegular(path, meta, access, /*followLinks=*/true);
}

int openRegularEntry(const std::string& path, FileMetadata* meta, FileAccess access) {
  return openRegular(path, meta, access, /*followLinks=*/false);
}

int openForAppend(const std::string& path) {
  // Append-only access: every write lands at the end, whoever else appends.
  return openDescriptor(path, FILE_APPEND_DATA, OPEN_ALWAYS, _O_WRONLY | _O_APPEND);
}

int reopenForAppend(const std::string& path) {
  return openDescriptor(path, FILE_APPEND_DATA, OPEN_EXISTING, _O_WRONLY | _O_APPEND);
}

// CREATE_NEW tests for the file and creates it in one step, so two processes cannot both succeed
// with the same name. The permissions are ignored.
int createNewFile(const std::string& path, unsigned) {
  return openDescriptor(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, _O_RDWR);
}

ssize_t readSome(int fd, unsigned char* buf, size_t len) {
  if (msgbase::fileCallFails(msgbase::FileCall::kRead)) return -1;
  // _read takes an unsigned count and returns an int, hence the limit of INT_MAX. A result shorter
  // than `len` is not the end of the file; only 0 is.
  return ::_read(fd, buf, static_cast<unsigned>(len > INT_MAX ? INT_MAX : len));
}

ssize_t writeSome(int fd, const unsigned char* buf, size_t len) {
  if (msgbase::fileCallFails(msgbase::FileCall::kWrite)) return -1;
  // A larger buffer is written in part, and writeAll goes on with the rest.
  return ::_write(fd, buf, static_cast<unsigned>(len > INT_MAX ? INT_MAX : len));
}

bool cutFileTail(int fd, size_t bytes) {
  if (msgbase::fileCallFails(msgbase::FileCall::kFtruncate)) return false;
  const HANDLE handle = handleOf(fd);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) {
    errno = msgbase::errnoOfLastError();
    return false;
  }
  // Cutting more than the file holds is refused and leaves it unchanged, rather than seeking to a
  // negative position.
  if (size.QuadPart < static_cast<LONGLONG>(bytes)) {
    errno = EINVAL;
    return false;
  }
  LARGE_INTEGER end{};
  end.QuadPart = size.QuadPart - static_cast<LONGLONG>(bytes);
  // SetEndOfFile cuts at the current position, so the pointer must move first: 24 bytes off a file
  // of 1000 puts it at 976. It stays there, at the new end.
  if (SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle)) return true;
  errno = msgbase::errnoOfLastError();
  return false;
}

bool getFileMetadata(const std::string& path, FileMetadata* meta) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
    errno = msgbase::errnoOfLastError();
    return false;
  }
  // Reached only on success, so a failure leaves `*meta` as it was.
  fillMetadata(data, meta);
  return true;
}

bool setFileTimes(int fd, const FileMetadata& meta) {
  const FILETIME accessed = fileTime(meta.accessNanoseconds);
  const FILETIME modified = fileTime(meta.modifyNanoseconds);
  // The null argument leaves the creation time alone.
  if (SetFileTime(handleOf(fd), nullptr, &accessed, &modified)) return true;
  errno = msgbase::errnoOfLastError();
  return false;
}

// Access rights on Windows come from the directory the file is in; there is no owner or mode to
// carry over.
bool keepOwnerAndPermissions(int, const FileMetadata&) {
  return true;
}

// Windows files have no permission bits to give.
bool applyCreationMode(int, unsigned) {
  return true;
}

bool syncFile(int fd) {
  if (msgbase::fileCallFails(msgbase::FileCall::kFsync)) return false;
  // FlushFileBuffers needs a handle with write access, so a descriptor opened for reading fails
  // here.
  if (FlushFileBuffers(handleOf(fd))) return true;
  errno = msgbase::errnoOfLastError();
  return false;
}

// Renames are written through (MOVEFILE_WRITE_THROUGH); a directory has nothing to flush.
void syncDirectory(std::string_view) {}

int renameReplacing(const char* from, const char* to) {
  if (msgbase::fileCallFails(msgbase::FileCall::kRename)) return -1;
  const std::wstring wideFrom = msgbase::widePath(from);
  const std::wstring wideTo = msgbase::widePath(to);
  // An empty wide path is reported as ENOENT instead of being passed to the system.
  if (wideFrom.empty() || wideTo.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, rather than becoming a copy that
  // could be seen half done.
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  errno = msgbase::errnoOfLastError();
  return -1;
}

int removeFileEntry(const std::string& path) {
  if (msgbase::fileCallFails(msgbase::FileCall::kUnlink)) return -1;
  // DeleteFileA refuses a file that has the read-only attribute.
  if (DeleteFileA(path.c_str())) return 0;
  errno = msgbase::errnoOfLastError();
  return -1;
}

int linkFile(const std::string&, const std::string&) {
  if (msgbase::fileCallFails(msgbase::FileCall::kLink)) return -1;
  errno = EXDEV;
  return -1;
}

bool touchFile(const std::string& path) {
  // FILE_WRITE_ATTRIBUTES is all that setting times needs; no access to the data is asked for.
  HANDLE handle = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = msgbase::errnoOfLastError();
    return false;
  }
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const bool set = SetFileTime(handle, nullptr, &now, &now) != 0;
  // The error is read before CloseHandle, which could replace it.
  if (!set) errno = msgbase::errnoOfLastError();
  CloseHandle(handle);
  return set;
}

}  // namespace corvane
