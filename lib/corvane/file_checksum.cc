// The CRC-32 of a file's bytes.
#include <errno.h>
#include <sys/stat.h>
#include <zlib.h>

#include "corvane/file_descriptor.h"
#include "corvane/files.h"

namespace corvane {

uint32_t filecrc32(const std::string& path, bool* ok, std::string* err) {
  if (ok != nullptr) *ok = false;
  struct stat st = {};
  FileDescriptor fd(openRegularFile(path, &st));
  if (fd.get() < 0) {
    failWithErrno(err, path, errno);
    return 0;
  }
  std::vector<unsigned char>& buf = chunkBuffer();
  uLong crc = crc32_z(0L, Z_NULL, 0);
  for (;;) {
    const ssize_t n = readSome(fd.get(), buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      failWithErrno(err, path, errno);
      return 0;
    }
    crc = crc32_z(crc, buf.data(), static_cast<z_size_t>(n));
  }
  if (ok != nullptr) *ok = true;
  return static_cast<uint32_t>(crc);
}

}  // namespace corvane
