// Writing the content of a file: appending to it, and replacing it whole so that no reader ever
// sees half of it.
#include "corvane/append_file.h"
#include "corvane/file_replacement.h"
#include "corvane/files.h"
#include "msgbase/durable.h"

namespace corvane {

int appendToFile(const std::string& path, std::string_view text, std::string* err) {
  AppendFile file;
  if (file.open(path, err) != 0 || file.append(text, err) != 0) return -1;
  return file.close(err);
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
