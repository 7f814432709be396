#include <sys/stat.h>

#include "corvane/file_status.h"

namespace corvane {

bool getFileStatus(const std::string& path, FileStatus* status) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  status->regular = S_ISREG(st.st_mode);
  status->directory = S_ISDIR(st.st_mode);
  status->size = st.st_size;
  status->mtime = st.st_mtim.tv_sec;
  status->mtimeNanoseconds =
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace corvane
