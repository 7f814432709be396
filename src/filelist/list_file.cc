// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/list_file.h"

#include <cstdio>

#include "corvane/file_status.h"
#include "corvane/log.h"

namespace movra {

// Puts finished text in place under its path and turns each failure into one log line and one
// counted failure. An open error is carried along as text and checked first, so callers report
// opening and committing through this one place. updateListFile compares with the file on disk and
// reaches writeListFile, and so this, only when they differ.
bool commitListFile(RunContext& context, corvane::FileReplacement& file,
                    const std::string& openError) {
  std::string err;
  if (!openError.empty()) {
    corvane::w_log('9', "Could not open for write file %s", openError.c_str());
  } else if (file.commit(false, &err) != 0) {
    corvane::w_log('9', "Could not write file %s", err.c_str());
  } else {
    return true;
  }
  ++context.failures;
  return false;
}

bool writeListFile(RunContext& context, const std::string& path, std::string_view text) {
  corvane::FileReplacement file(path);
  std::string openError;
  if (file.open(&openError) == 0) file.write(text);
  return commitListFile(context, file, openError);
}

namespace {

// Whether the file at `path` holds exactly `text`.
bool holds(const std::string& path, std::string_view text) {
  corvane::FileStatus st;
  // A different size settles it without reading the file.
  if (!corvane::getFileStatus(path, &st) || !st.regular ||
      static_cast<uint64_t>(st.size) != text.size()) {
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[1 << 15];
  size_t at = 0;
  bool same = true;
  for (size_t got; same && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0; at += got) {
    // The length check comes first: a file that grew since its size was taken could put `at` past
    // the end of `text`, where compare throws.
    same = at + got <= text.size() && text.compare(at, got, std::string_view(buffer, got)) == 0;
  }
  std::fclose(file);
  // Catches a file that ended early, or a read that failed, with all bytes so far equal.
  return same && at == text.size();
}

}  // namespace

bool updateListFile(RunContext& context, const std::string& path, std::string_view text) {
  return holds(path, text) || writeListFile(context, path, text);
}

}  // namespace movra
