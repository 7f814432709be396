// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/append_file.h"

#include <errno.h>

#include "corvane/file_descriptor.h"
#include "corvane/line_end.h"
#include "msgbase/durable.h"

namespace corvane {

// Keeps one descriptor open over many appends. open() prepares the file and remembers its line
// end, which appendLines() applies before handing the text to append(). A failed append drops the
// descriptor, so open() must come before further writes.
AppendFile::~AppendFile() {
  discard();
}

void AppendFile::discard() {
  FileDescriptor(fd_).reset();
  fd_ = -1;
}

int AppendFile::open(const std::string& path, std::string* err, PartialLine partial) {
  discard();
  path_ = path;
  if (repairTornTail(path, err, partial) != 0) return -1;
  lineEnd_ = lineEndOf(path);
  fd_ = openForAppend(path);
  return fd_ < 0 ? failWithErrno(err, path, errno) : 0;
}

int AppendFile::append(std::string_view text, std::string* err) {
  size_t written = 0;
  if (!writeAll(fd_, text, &written)) {
    // Saved at once, because the cut and discard() may change errno before the message is built.
    const int errnum = errno;
    // Under the writer's lock nobody else appends: the file ended `written` bytes earlier.
    if (written > 0) (void)cutFileTail(fd_, written);
    discard();
    return failWithErrno(err, path_, errnum);
  }
  msgbase::noteWritten(path_);
  return 0;
}

int AppendFile::appendLines(std::string_view lines, std::string* err) {
  return append(withLineEnd(lines, lineEnd_), err);
}

int AppendFile::close(std::string* err) {
  if (!isOpen()) return 0;
  FileDescriptor file(fd_);
  // Given up before closing, so that even a failed close leaves isOpen() false.
  fd_ = -1;
  return file.close() == 0 ? 0 : failWithErrno(err, path_, errno);
}

}  // namespace corvane
