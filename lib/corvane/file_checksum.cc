// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The CRC-32 of a file's bytes.
#include <errno.h>
#include <zlib.h>

#include "corvane/file_descriptor.h"
#include "corvane/files.h"

namespace corvane {

// Computes the checksum by streaming the file through the thread's chunk buffer, so memory use
// does not grow with the file. filecrc32 opens the path and turns a failed open or read into
// `err`; an empty file also yields 0, so only `ok` tells failure from a result.
uint32_t filecrc32(const std::string& path, bool* ok, std::string* err) {
  if (ok != nullptr) *ok = false;
  FileMetadata meta;
  FileDescriptor fd(openRegularFile(path, &meta));
  uint32_t crc = 0;
  uint64_t length = 0;
  if (fd.get() < 0 || !descriptorCrc32(fd.get(), &crc, &length)) {
    failWithErrno(err, path, errno);
    return 0;
  }
  if (ok != nullptr) *ok = true;
  return crc;
}

// Reads from the descriptor's current position, and sets `*crc` only once the end is reached.
bool descriptorCrc32(int fd, uint32_t* crc, uint64_t* length) {
  std::vector<unsigned char>& buf = chunkBuffer();
  uLong sum = crc32_z(0L, Z_NULL, 0);
  *length = 0;
  for (;;) {
    const ssize_t n = readSome(fd, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) return false;
    sum = crc32_z(sum, buf.data(), static_cast<z_size_t>(n));
    *length += static_cast<uint64_t>(n);
  }
  *crc = static_cast<uint32_t>(sum);
  return true;
}

}  // namespace corvane
