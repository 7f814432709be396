// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Copying and moving files so that a failure never leaves a partial file.
#include <errno.h>

#include <cstdio>

#include "corvane/file_descriptor.h"
#include "corvane/files.h"
#include "corvane/paths.h"
#include "msgbase/durable.h"

namespace corvane {
namespace {

// Writes a copy to a hidden temporary in the destination's own directory, where a rename stays
// within one file system, and renames it over the destination once complete. A move tries the
// rename step first and falls back to a durable copy, then removal of the source, only on EXDEV.
int copyFile(const std::string& from, const std::string& to, bool durable, std::string* err) {
  FileMetadata meta;
  FileDescriptor in(openRegularFile(from, &meta));
  if (in.get() < 0) return failWithErrno(err, from, errno);
  if (to.empty() || to.find('\0') != std::string::npos) return failWithErrno(err, to, ENOENT);

  const std::string_view dir = directoryPart(to);
  std::string tmp;
  FileDescriptor out(createHiddenFile(dir, "copy", &tmp));
  if (out.get() < 0) return failWithErrno(err, to, errno);

  // Takes errnum by value, so the caller's errno is captured before the close and the removal can
  // change it.
  auto abandon = [&](const std::string& path, int errnum) {
    out.reset();
    removeFileEntry(tmp);
    return failWithErrno(err, path, errnum);
  };

  std::vector<unsigned char>& buf = chunkBuffer();
  for (;;) {
    const ssize_t n = readSome(in.get(), buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) return abandon(from, errno);
    if (!writeAll(out.get(), buf.data(), static_cast<size_t>(n))) return abandon(to, errno);
  }
  // The times are set after the last write, which would otherwise move the modification time. The
  // mask drops the set-id bits: 04755 becomes 0755, less the umask.
  if (!setFileTimes(out.get(), meta) || !applyCreationMode(out.get(), meta.permissions & 0777)) {
    return abandon(to, errno);
  }
  if (durable && !syncFile(out.get())) return abandon(to, errno);
  // Close is checked before the rename because it can report a late write error, and the
  // destination is still untouched then.
  if (out.close() != 0) return abandon(to, errno);
  if (renameReplacing(tmp.c_str(), to.c_str()) != 0) return abandon(to, errno);
  if (durable) {
    syncDirectory(dir);
  } else {
    msgbase::noteWritten(to);
  }
  return 0;
}

}  // namespace

int copy_file(const std::string& from, const std::string& to, std::string* err) {
  return copyFile(from, to, /*durable=*/false, err);
}

int move_file(const std::string& from, const std::string& to, std::string* err) {
  return move_file_using(&renameReplacing, from, to, err);
}

int move_file_using(RenameStep renameStep, const std::string& from, const std::string& to,
                    std::string* err) {
  if (from.empty() || from.find('\0') != std::string::npos) {
    return failWithErrno(err, from, ENOENT);
  }
  if (to.empty() || to.find('\0') != std::string::npos) return failWithErrno(err, to, ENOENT);
  if (renameStep(from.c_str(), to.c_str()) == 0) {
    msgbase::noteWritten(to);
    msgbase::noteEntryChanged(from);
    return 0;
  }
  if (errno != EXDEV) return failWithErrno(err, from, errno);
  // The source is the only other copy: the destination must be on disk before it goes.
  if (copyFile(from, to, /*durable=*/true, err) != 0) return -1;
  // The destination is already in place here, so a failed removal returns -1 with both files
  // present.
  if (removeFileEntry(from) != 0) return failWithErrno(err, from, errno);
  msgbase::noteEntryChanged(from);
  return 0;
}

}  // namespace corvane
