// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The layer of open files under the file operations: one owner of a file descriptor and the
// few system calls the operations share, each retried where a signal interrupted it. The
// platform's file_descriptor-<platform>.cc holds them.
#ifndef CORVANE_FILE_DESCRIPTOR_H_
#define CORVANE_FILE_DESCRIPTOR_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/process.h"

namespace corvane {

// Owns an open file descriptor and closes it when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes without a result, as on the way out of a failure.
  void reset();
  // Closes and reports the result, which can carry a late write error.
  int close();

 private:
  int fd_;
};

// What a copy or a replacement carries over from an existing file.
struct FileMetadata {
  int64_t size = 0;
  unsigned permissions = 0;  // the mode's permission bits (07777)
  int64_t accessNanoseconds = 0;
  int64_t modifyNanoseconds = 0;
  unsigned owner = 0;  // user and group, where the platform has them
  unsigned group = 0;
};

// The one place where an errno value becomes text for callers: sets `*err` (when not null) to
// "path: cause" and errno to `errnum`; returns -1.
int failWithErrno(std::string* err, const std::string& path, int errnum);

enum class FileAccess { kRead, kReadWrite };

// Opens a regular file and fills `*meta`; other kinds (directories, FIFOs, devices) are refused
// before a read could block or never end. -1 with errno set on failure.
int openRegularFile(const std::string& path, FileMetadata* meta,
                    FileAccess access = FileAccess::kRead);

// As openRegularFile, but a symbolic link (on Windows any reparse point) is not followed: what
// other systems deliver into a directory must be the file itself, never a way to another one.
// -1 with errno ELOOP for a symbolic link.
int openRegularEntry(const std::string& path, FileMetadata* meta,
                     FileAccess access = FileAccess::kRead);
// Why openRegularEntry failed with `errnum`, as text.
std::string regularEntryError(int errnum);

// Opens `path` for appending, created (mode 0644 less the umask) when missing.
int openForAppend(const std::string& path);
// Opens the existing file `path` for appending; ENOENT when there is none.
int reopenForAppend(const std::string& path);

// Creates the file `path` with `permissions` (less the umask); fails with EEXIST when it exists.
int createNewFile(const std::string& path, unsigned permissions);

// read(2), retried while a signal interrupts it.
ssize_t readSome(int fd, unsigned char* buf, size_t len);
// write(2), retried while a signal interrupts it.
ssize_t writeSome(int fd, const unsigned char* buf, size_t len);

// Writes all of `data`; false with errno set when a write fails. `*written` (when given) counts
// the bytes that reached the file, also when it fails.
bool writeAll(int fd, std::string_view data, size_t* written = nullptr);
bool writeAll(int fd, const unsigned char* buf, size_t len, size_t* written = nullptr);

// Cuts the last `bytes` off the open file, as a failed append had added them; false with errno
// set.
bool cutFileTail(int fd, size_t bytes);

// Creates a new hidden file "." + `stem` + "-PID-N.tmp" in `dir` (which ends with a separator
// or is empty), readable and writable by its owner alone whatever it will hold (a configuration
// with passwords, say: the caller gives it its final mode before renaming it into place), puts
// its path in `*tmp` and returns its descriptor. The leading '.' keeps directory scans from
// taking it for an arrived file; the temporaries that ended processes left in `dir` are removed
// (msgbase/temporaries.h). -1 with errno set on failure.
int createHiddenFile(std::string_view dir, std::string_view stem, std::string* tmp);
// Whether `name` (without a directory) has the form createHiddenFile gives: such a file is a
// temporary of ours, perhaps left by a run that was killed, and never a file of an area.
bool isHiddenFileName(std::string_view name);
// Gives the open file `permissions` less the umask, as creating it with them would.
bool applyCreationMode(int fd, unsigned permissions);

// The metadata of the file `path` names; false with errno set (ENOENT when there is none).
bool getFileMetadata(const std::string& path, FileMetadata* meta);
// Gives the open file the access and modification times of `meta`.
bool setFileTimes(int fd, const FileMetadata& meta);
// Gives the open file the owner (where the system allows) and the permissions of `meta`.
bool keepOwnerAndPermissions(int fd, const FileMetadata& meta);

// Flushes the data of the open file to disk.
bool syncFile(int fd);
// Flushes the entries of the directory `dir` ("" is the current one) to disk, so that a rename
// into it lasts. Not every file system can; the rename has taken place either way.
void syncDirectory(std::string_view dir);

// Renames `from` to `to`, replacing `to`; as rename(2), errno included (EXDEV across file
// systems).
int renameReplacing(const char* from, const char* to);
// Removes the file `path`; 0, or -1 with errno set.
int removeFileEntry(const std::string& path);
// Gives the file `existing` the further name `newPath`, as link(2): EEXIST when `newPath`
// exists. The Windows builds make no hard links here (the backup-stream one runs where there
// are none): there it fails with EXDEV, and callers do without.
int linkFile(const std::string& existing, const std::string& newPath);
// Sets the access and modification times of the file `path` to now.
bool touchFile(const std::string& path);

// The id of this process, for names no other process takes at the same time.
using msgbase::currentProcessId;

// A buffer of 1 MiB for reading files in chunks. Kept for the life of the thread: a fresh one
// per call would page-fault it in again.
std::vector<unsigned char>& chunkBuffer();

}  // namespace corvane

#endif  // CORVANE_FILE_DESCRIPTOR_H_
