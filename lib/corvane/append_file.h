// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// A text file that lines are appended to, one write per append (flow files, files.bbs, the
// announcement lists). Its torn end is repaired when it is opened (tail_repair.h), so that no
// line is glued onto what a power cut left; a writer appending many times in a row (the toss,
// to a link's flow file while it holds the link's busy file) keeps it open and pays that check
// once.
#ifndef CORVANE_APPEND_FILE_H_
#define CORVANE_APPEND_FILE_H_

#include <string>
#include <string_view>

#include "corvane/tail_repair.h"

namespace corvane {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Repairs the end of the file at `path` (a last line without its line feed taken as
  // `partial` says) and opens it for appending, created when missing. 0, or -1 with `err`.
  int open(const std::string& path, std::string* err = nullptr,
           PartialLine partial = PartialLine::kCut);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Appends `text` to the open file in one write; what a failed or short write added is cut off
  // again. 0, or -1 with `err`, after which the file is closed (to be opened again, its end
  // checked again).
  int append(std::string_view text, std::string* err = nullptr);
  // append for text lines, each ending with LF in `lines`, written with the line end the file
  // had when opened (corvane/line_end.h).
  int appendLines(std::string_view lines, std::string* err = nullptr);
  // Closes it, with the result that can carry a late write error: 0, or -1 with `err`.
  int close(std::string* err = nullptr);

 private:
  void discard();

  std::string path_;
  std::string lineEnd_;
  int fd_ = -1;
};

}  // namespace corvane

#endif  // CORVANE_APPEND_FILE_H_
