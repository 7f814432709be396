// Writing the content of a file: appending to it, and replacing it whole so that no reader ever
// sees half of it.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corvane/file_descriptor.h"
#include "corvane/file_replacement.h"
#include "corvane/files.h"

namespace corvane {

int appendToFile(const std::string& path, std::string_view text, std::string* err) {
  const int raw = openFile(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  if (raw < 0) return failWithErrno(err, path, errno);
  FileDescriptor out(raw);
  size_t written = 0;
  if (!writeAll(out.get(), text, &written)) {
    const int errnum = errno;
    // Under the writer's lock nobody else appends: the file ended `written` bytes earlier.
    struct stat st = {};
    if (written > 0 && fstat(out.get(), &st) == 0 && st.st_size >= static_cast<off_t>(written)) {
      (void)!ftruncate(out.get(), st.st_size - static_cast<off_t>(written));
    }
    return failWithErrno(err, path, errnum);
  }
  if (out.close() != 0) return failWithErrno(err, path, errno);
  return 0;
}

int replaceFileContent(const std::string& path, std::string_view content, bool durable,
                       std::string* err) {
  FileReplacement replacement(path);
  if (replacement.open(err) != 0) return -1;
  replacement.write(content);
  return replacement.commit(durable, err);
}

}  // namespace corvane
