// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/file_replacement.h"

#include <errno.h>

#include <filesystem>
#include <system_error>

#include "corvane/line_end.h"
#include "corvane/paths.h"

namespace corvane {

namespace {

namespace fs = std::filesystem;

// Replaces a file through a hidden temporary in the same directory: opening settles the real
// target and creates the temporary, writes gather in a buffer, and the commit drains it, sets the
// mode, closes and renames. The first write error is kept and later text is dropped, so writers
// need no check of their own before the commit.
constexpr size_t kWriteSize = 1 << 16;

}  // namespace

int FileReplacement::open(std::string* err) {
  if (path_.empty() || path_.find('\0') != std::string::npos) return fail(err, ENOENT);
  fs::path target(path_);
  std::error_code ec;
  // Renaming over the link itself would put a plain file in its place, so the link is resolved
  // first; a dangling one fails here.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) return fail(err, ec.value());
  }
  target_ = target.string();
  existed_ = getFileMetadata(target_, &old_);
  if (!existed_ && errno != ENOENT) return fail(err, errno);
  lineEnd_ = lineEndOf(target_);
  dir_ = target.parent_path().string();
  addTrailingSeparator(dir_);
  const int raw = createHiddenFile(dir_, target.filename().string() + ".edit", &tmp_);
  if (raw < 0) return fail(err, errno);
  out_.emplace(raw);
  return 0;
}

void FileReplacement::writeLines(std::string_view lines) {
  write(withLineEnd(lines, lineEnd_));
}

void FileReplacement::write(std::string_view text) {
  if (writeError_ != 0 || !out_) return;
  if (pending_.size() + text.size() <= kWriteSize) {
    pending_.append(text);
    return;
  }
  // With 65,000 bytes pending, 1,000 more pass 65,536: the pending bytes go out first, which keeps
  // the order, and the new ones follow unbuffered.
  if (flush() && !writeAll(out_->get(), text)) writeError_ = errno;
}

bool FileReplacement::flush() {
  if (writeError_ == 0 && !pending_.empty() && !writeAll(out_->get(), pending_)) {
    writeError_ = errno;
  }
  pending_.clear();
  return writeError_ == 0;
}

int FileReplacement::commit(bool durable, std::string* err) {
  if (!out_) return fail(err, EBADF);
  if (!flush()) return fail(err, writeError_);
  // An existing file's mode (and owner) is kept; a new file gets the usual mode less the umask.
  if (existed_ ? !keepOwnerAndPermissions(out_->get(), old_)
               : !applyCreationMode(out_->get(), 0666)) {
    return fail(err, errno);
  }
  if (durable && !syncFile(out_->get())) return fail(err, errno);
  // Closing can still report a write error, so its result is checked before the old file is
  // replaced.
  const int closed = out_->close();
  out_.reset();
  if (closed != 0) return fail(err, errno);
  if (renameReplacing(tmp_.c_str(), target_.c_str()) != 0) return fail(err, errno);
  tmp_.clear();
  if (durable) syncDirectory(dir_);
  return 0;
}

int FileReplacement::fail(std::string* err, int errnum) {
  abandon();
  return failWithErrno(err, path_, errnum);
}

void FileReplacement::abandon() {
  out_.reset();  // closes the file
  if (!tmp_.empty()) removeFileEntry(tmp_);
  tmp_.clear();
}

}  // namespace corvane
