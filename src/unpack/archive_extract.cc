// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "unpack/archive_extract.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <memory>

#include "corvane/files.h"
#include "corvane/strings.h"

namespace movra {
namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

}  // namespace

bool extractArchiveMember(const std::string& archivePath, const std::string& member,
                          const std::string& target, size_t maxSize, std::string* err) {
  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  archive_read_support_filter_all(a.get());
  archive_read_support_format_all(a.get());
  if (archive_read_open_filename(a.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
    *err = archive_error_string(a.get()) ? archive_error_string(a.get()) : "cannot open";
    return false;
  }
  archive_entry* entry = nullptr;
  int rc;
  while ((rc = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    if (!name || !corvane::iequals(corvane::GetFilenameFromPathname(name), member)) continue;
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    std::string data;
    char buffer[16384];
    la_ssize_t n;
    while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) {
      if (data.size() + static_cast<size_t>(n) > maxSize) {
        *err = "member larger than " + std::to_string(maxSize) + " bytes";
        return false;
      }
      data.append(buffer, static_cast<size_t>(n));
    }
    if (n < 0) {
      *err = archive_error_string(a.get()) ? archive_error_string(a.get()) : "read error";
      return false;
    }
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
      *err = target + ": cannot create";
      return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) *err = target + ": write error";
    return ok;
  }
  *err = rc == ARCHIVE_EOF
             ? "no member " + member
             : (archive_error_string(a.get()) ? archive_error_string(a.get()) : "read error");
  return false;
}

}  // namespace movra
