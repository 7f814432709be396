// What the system says about a file without opening it: its kind, size and modification time.
#ifndef CORVANE_FILE_STATUS_H_
#define CORVANE_FILE_STATUS_H_

#include <cstdint>
#include <ctime>
#include <string>

namespace corvane {

struct FileStatus {
  bool regular = false;
  bool directory = false;
  int64_t size = 0;
  // Modification time as the clock's seconds and, to tell changes within a second apart, in
  // nanoseconds (as fine as the file system keeps it).
  std::time_t mtime = 0;
  int64_t mtimeNanoseconds = 0;
};

// Fills `*status` for the file `path` names (a symbolic link is followed); false when there is
// no such file or it cannot be looked at.
bool getFileStatus(const std::string& path, FileStatus* status);

}  // namespace corvane

#endif  // CORVANE_FILE_STATUS_H_
