// Writing the content of a file: appending to it, and replacing it whole so that no reader ever
// sees half of it.
#include <errno.h>

#include "corvane/file_descriptor.h"
#include "corvane/file_replacement.h"
#include "corvane/files.h"
#include "corvane/tail_repair.h"
#include "msgbase/durable.h"

namespace corvane {

int appendToFile(const std::string& path, std::string_view text, std::string* err) {
  // A line glued onto the torn end a power cut left would be lost with it.
  if (repairTornTail(path, err) != 0) return -1;
  const int raw = openForAppend(path);
  if (raw < 0) return failWithErrno(err, path, errno);
  FileDescriptor out(raw);
  size_t written = 0;
  if (!writeAll(out.get(), text, &written)) {
    const int errnum = errno;
    // Under the writer's lock nobody else appends: the file ended `written` bytes earlier.
    if (written > 0) (void)cutFileTail(out.get(), written);
    return failWithErrno(err, path, errnum);
  }
  if (out.close() != 0) return failWithErrno(err, path, errno);
  msgbase::noteWritten(path);
  return 0;
}

int replaceFileContent(const std::string& path, std::string_view content, bool durable,
                       std::string* err) {
  FileReplacement replacement(path);
  if (replacement.open(err) != 0) return -1;
  replacement.write(content);
  if (replacement.commit(durable, err) != 0) return -1;
  if (!durable) msgbase::noteWritten(path);
  return 0;
}

}  // namespace corvane
