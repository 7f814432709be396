#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tic/tic_file.h"

namespace movra {

std::FILE* openTicShared(const std::string& path, std::string* err) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = std::strerror(errno);
    return nullptr;
  }
  // Advisory: writers that take locks wait until the file has been read.
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  fcntl(fd, F_SETLK, &shared);
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    *err = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

void closeTicShared(std::FILE* file) {
  std::fclose(file);
}

}  // namespace movra
