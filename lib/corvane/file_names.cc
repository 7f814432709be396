// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Names for files: the base name of a path, a new extension that takes no name in use, and new
// unique names of eight hex digits.
#include <errno.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "corvane/file_descriptor.h"
#include "corvane/files.h"
#include "corvane/paths.h"
#include "msgbase/durable.h"
#include "msgbase/file_io.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The 64-bit finaliser of splitmix64: spreads nearby inputs over all output bits.
uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

std::string hex8(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(8, '0');
  for (size_t i = 8; i > 0; --i, value >>= 4) text[i - 1] = kDigits[value & 0xf];
  return text;
}

bool isFree(const std::string& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

// The eight hex digits of the next unique name: from a seed drawn once a process from the time
// and the process id (names of two processes differ) and one counter (names of one process).
std::string nextUniqueName() {
  // Process-wide: the names of one process must differ whoever asks for them.
  static const uint64_t seed =
      mix(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                std::chrono::nanoseconds(1)) ^
          (static_cast<uint64_t>(currentProcessId()) << 40));
  static std::atomic<uint64_t> counter{0};
  return hex8(static_cast<uint32_t>(mix(seed + counter.fetch_add(1)) >> 32));
}

}  // namespace

std::string GetFilenameFromPathname(std::string_view path) {
  return std::string(path.substr(directoryPart(path).size()));
}

RenameResult renameNoReplace(const std::string& from, const std::string& to) {
  // A hard link (on Windows a rename without replacing) fails on an existing name instead of
  // replacing it, as rename would.
  const msgbase::LinkResult linked = msgbase::linkNoReplace(from, to);
  if (linked == msgbase::LinkResult::kDone) {
    std::error_code removeErr;
    fs::remove(from, removeErr);
    if (!removeErr) {
      msgbase::noteEntryChanged(from);
      return RenameResult::kRenamed;
    }
    fs::remove(to, removeErr);
    return RenameResult::kFailed;
  }
  if (linked == msgbase::LinkResult::kExists) return RenameResult::kExists;
  if (errno == ENOENT) return RenameResult::kFailed;
  // No hard links on this file system: check, then rename.
  if (!isFree(to)) return RenameResult::kExists;
  std::error_code renameErr;
  fs::rename(from, to, renameErr);
  if (renameErr) return RenameResult::kFailed;
  msgbase::noteWritten(to);
  msgbase::noteEntryChanged(from);
  return RenameResult::kRenamed;
}

std::string changeFileSuffix(const std::string& path, const std::string& suffix, bool inPlace) {
  if (path.empty() || suffix.empty() || path.find('\0') != std::string::npos ||
      std::any_of(suffix.begin(), suffix.end(),
                  [](char c) { return isPathSeparator(c) || c == '\0'; })) {
    return {};
  }
  const size_t baseStart = directoryPart(path).size();
  if (baseStart == path.size()) return {};
  const size_t dot = path.rfind('.');
  const std::string stem =
      (dot == std::string::npos || dot < baseStart) ? path + "." : path.substr(0, dot + 1);

  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) return {};

  // Tries one name; gives the result when done, or nullopt to go on with the next name.
  auto attempt = [&](const std::string& candidate) -> std::optional<std::string> {
    if (candidate == path) return candidate;
    if (!inPlace) return isFree(candidate) ? std::optional(candidate) : std::nullopt;
    switch (renameNoReplace(path, candidate)) {
      case RenameResult::kRenamed:
        return candidate;
      case RenameResult::kExists:
        return std::nullopt;
      case RenameResult::kFailed:
        break;
    }
    return std::string();
  };

  if (auto done = attempt(stem + suffix)) return *done;
  const size_t maxDigits = std::min<size_t>(3, suffix.size());
  unsigned limit = 1;
  for (size_t digits = 1; digits <= maxDigits; ++digits) {
    limit *= 10;
    const std::string kept = stem + suffix.substr(0, suffix.size() - digits);
    for (unsigned n = 0; n < limit; ++n) {
      std::string number = std::to_string(n);
      number.insert(0, digits - number.size(), '0');
      if (auto done = attempt(kept + number)) return *done;
    }
  }
  return {};
}

std::string makeUniqueDosFileName(const std::string& dir, const std::string& ext) {
  std::string prefix = dir;
  if (!prefix.empty() && !isPathSeparator(prefix.back())) prefix.push_back(kPathSeparator);
  const std::string suffix = ext.empty() ? std::string() : "." + ext;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = prefix + nextUniqueName() + suffix;
    if (isFree(path)) return path;
  }
  return {};
}

std::string uniqueDosName() {
  return nextUniqueName();
}

int writeNewFile(const std::string& path, std::string_view content, std::string* err) {
  const int raw = createNewFile(path, 0644);
  if (raw < 0 && errno == EEXIST) return 1;
  if (raw < 0) return failWithErrno(err, path, errno);
  FileDescriptor out(raw);
  if (!writeAll(out.get(), content) || out.close() != 0) {
    int errnum = errno;
    removeFileEntry(path);
    return failWithErrno(err, path, errnum);
  }
  msgbase::noteWritten(path);
  return 0;
}

std::string writeUniqueDosFile(const std::string& dir, const std::string& ext,
                               std::string_view content, std::string* err) {
  std::string prefix = dir;
  if (!prefix.empty() && !isPathSeparator(prefix.back())) prefix.push_back(kPathSeparator);
  const std::string suffix = ext.empty() ? std::string() : "." + ext;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = prefix + nextUniqueName() + suffix;
    const int written = writeNewFile(path, content, err);
    if (written == 0) return path;
    if (written < 0) return {};
  }
  failWithErrno(err, prefix, EEXIST);
  return {};
}

}  // namespace corvane
