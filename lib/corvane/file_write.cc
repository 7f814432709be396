// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Writing the content of a file: appending to it, and replacing it whole so that no reader ever
// sees half of it.
#include "corvane/append_file.h"
#include "corvane/file_replacement.h"
#include "corvane/files.h"
#include "msgbase/durable.h"

namespace corvane {

namespace {

int append(const std::string& path, std::string_view text, bool asLines, std::string* err) {
  AppendFile file;
  if (file.open(path, err) != 0) return -1;
  if ((asLines ? file.appendLines(text, err) : file.append(text, err)) != 0) return -1;
  return file.close(err);
}

int replace(const std::string& path, std::string_view content, bool asLines, bool durable,
            std::string* err) {
  FileReplacement replacement(path);
  if (replacement.open(err) != 0) return -1;
  if (asLines) {
    replacement.writeLines(content);
  } else {
    replacement.write(content);
  }
  if (replacement.commit(durable, err) != 0) return -1;
  if (!durable) msgbase::noteWritten(path);
  return 0;
}

}  // namespace

int appendToFile(const std::string& path, std::string_view text, std::string* err) {
  return append(path, text, /*asLines=*/false, err);
}

int appendLines(const std::string& path, std::string_view lines, std::string* err) {
  return append(path, lines, /*asLines=*/true, err);
}

int replaceFileContent(const std::string& path, std::string_view content, bool durable,
                       std::string* err) {
  return replace(path, content, /*asLines=*/false, durable, err);
}

int replaceLines(const std::string& path, std::string_view lines, bool durable, std::string* err) {
  return replace(path, lines, /*asLines=*/true, durable, err);
}

}  // namespace corvane
