// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// A file's new content written beside it and renamed over it once complete, so that no reader
// ever sees half of it; for content made piece by piece (a file list of a whole node) it is
// written as it comes rather than held in memory.
#ifndef CORVANE_FILE_REPLACEMENT_H_
#define CORVANE_FILE_REPLACEMENT_H_

#include <optional>
#include <string>
#include <string_view>

#include "corvane/file_descriptor.h"

namespace corvane {

class FileReplacement {
 public:
  explicit FileReplacement(std::string path) : path_(std::move(path)) {}
  // Without a commit (a failure, an early return) the new file is removed and the old one stays.
  ~FileReplacement() { abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the hidden temporary in the file's directory (that of the file a symbolic link at
  // the path points to). 0, or -1 with `err` set to "path: cause".
  int open(std::string* err = nullptr);
  // The hidden temporary's path while it is written; empty before open and after the commit.
  const std::string& temporaryPath() const { return tmp_; }
  // Adds `text`, gathered into large writes; a failed write is reported by commit.
  void write(std::string_view text);
  // Adds text lines, each ending with LF in `lines`, with the line end the old file had (the
  // platform's for a new one: corvane/line_end.h).
  void writeLines(std::string_view lines);
  // Gives the new file the old one's permission bits (and owner, where the system allows),
  // flushes it to disk first with `durable`, and renames it over the path. 0, or -1 with `err`
  // set, the old file left as it was.
  int commit(bool durable, std::string* err = nullptr);

 private:
  bool flush();
  int fail(std::string* err, int errnum);
  void abandon();

  std::string path_;
  std::string target_;  // the file replaced: the path, or where its symbolic link points
  std::string dir_;
  std::string tmp_;
  std::optional<FileDescriptor> out_;
  bool existed_ = false;
  FileMetadata old_;
  std::string lineEnd_;
  std::string pending_;
  int writeError_ = 0;
};

}  // namespace corvane

#endif  // CORVANE_FILE_REPLACEMENT_H_
