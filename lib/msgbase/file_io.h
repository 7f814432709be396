// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// A file read and written at explicit offsets: the one platform seam of the message bases.
#ifndef MSGBASE_FILE_IO_H_
#define MSGBASE_FILE_IO_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace msgbase {

enum class OpenMode {
  kRead,
  kReadWrite,
  kCreate,     // read-write, created when missing
  kExclusive,  // read-write, created; fails when the file exists
};

class RandomFile {
 public:
  RandomFile() = default;
  ~RandomFile();
  RandomFile(RandomFile&& other) noexcept;
  RandomFile& operator=(RandomFile&& other) noexcept;
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;

  // False with error() set when the file cannot be opened; existsError() tells "already exists".
  bool open(const std::string& path, OpenMode mode);
  bool isOpen() const { return fd_ >= 0; }
  void close();

  // Reads exactly `length` bytes at `offset`; false when fewer are there.
  bool readAt(int64_t offset, size_t length, std::string* data);
  bool writeAt(int64_t offset, std::string_view data);
  // -1 when the size cannot be had.
  int64_t size();
  bool truncate(int64_t size);
  // Locks byte 0 for writing, retrying for up to `waitMs` milliseconds while another process
  // holds it.
  bool lockFirstByte(int waitMs);
  void unlockFirstByte();

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  bool existsError() const { return exists_; }
  bool missingError() const { return missing_; }

 private:
  bool fail(const char* what);

  int fd_ = -1;
  std::string path_;
  std::string error_;
  bool exists_ = false;
  bool missing_ = false;
};

// The platform's part of RandomFile::open: opens `path` with the access flags `flags` (O_RDONLY,
// O_RDWR, O_CREAT, O_EXCL), binary and not inherited by child processes, a created file readable
// and writable by its owner; -1 with errno set.
int openRandomAccess(const std::string& path, int flags);
// Whether the open file `fd` is a regular file.
bool isRegularFile(int fd);

// Removes a file; true when it is gone.
bool removeFile(const std::string& path);

enum class LinkResult { kDone, kExists, kFailed };
// Gives the file `from` the further name `to`, failing when `to` exists: a whole file appears
// under its final name at once. Where there may be no hard links (Windows) `from` is renamed and
// so goes; callers remove `from` afterwards either way. errno tells why it failed.
LinkResult linkNoReplace(const std::string& from, const std::string& to);

}  // namespace msgbase

#endif  // MSGBASE_FILE_IO_H_
