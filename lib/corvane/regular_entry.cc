// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Files that others put into our directories, opened only as what they claim to be.
#include <errno.h>

#include <algorithm>

#include "corvane/file_descriptor.h"
#include "corvane/files.h"

namespace corvane {
namespace {

// Opens entries through openRegularEntry, either to learn whether that works or to read their
// start into memory. Both public functions go through openEntry, which puts errno back after
// building the message, because the string work may change it.
int openEntry(const std::string& path, FileMetadata* meta, std::string* err) {
  const int fd = openRegularEntry(path, meta);
  if (fd >= 0) return fd;
  const int errnum = errno;
  if (err != nullptr) *err = path + ": " + regularEntryError(errnum);
  errno = errnum;
  return -1;
}

}  // namespace

bool isRegularEntry(const std::string& path, std::string* err) {
  FileMetadata meta;
  FileDescriptor fd(openEntry(path, &meta, err));
  return fd.get() >= 0;
}

int readRegularEntry(const std::string& path, size_t maxSize, std::string* content, bool* cut,
                     std::string* err) {
  FileMetadata meta;
  FileDescriptor fd(openEntry(path, &meta, err));
  if (fd.get() < 0) return -1;
  // `content` is untouched when the open fails, but a read error leaves in it what was read
  // before.
  content->clear();
  if (cut != nullptr) *cut = false;
  std::vector<unsigned char>& buf = chunkBuffer();
  for (;;) {
    const ssize_t n = readSome(fd.get(), buf.data(), buf.size());
    if (n == 0) return 0;
    if (n < 0) return failWithErrno(err, path, errno);
    const size_t room = maxSize - content->size();
    content->append(reinterpret_cast<const char*>(buf.data()),
                    std::min(room, static_cast<size_t>(n)));
    // With maxSize 10, a 10-byte file brings the room to 0 and the next read returns 0, so nothing
    // is cut; an 11th byte exceeds the room.
    if (static_cast<size_t>(n) > room) {
      if (cut != nullptr) *cut = true;
      return 0;
    }
  }
}

}  // namespace corvane
