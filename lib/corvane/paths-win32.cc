// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include <cctype>

#include "corvane/paths.h"

namespace corvane {

// Works out Windows roots from the text of a path and leaves the rest to the Win32 calls. The root
// decides whether absolutePath can return a path as it stands or has to send it through
// fullPathName. resolvedPath starts from the full path too, then opens the entry and asks the
// handle for its name. Both name helpers return an empty string on failure, which their callers
// test for.
const char kPathSeparator = '\\';

namespace {

bool isDriveRoot(std::string_view path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         isPathSeparator(path[2]);
}

// The length of "server\share\" (or "server\share" at the end) that `path` begins with, 0 when
// it names no share.
size_t shareRootLength(std::string_view path) {
  // For "server\share\files" the separators are at 6 and 12, so the length is 13; the caller adds
  // the prefix it cut off.
  const size_t server = path.find_first_of("\\/");
  if (server == 0 || server == std::string_view::npos) return 0;
  const size_t share = path.find_first_of("\\/", server + 1);
  if (share == server + 1) return 0;
  return share == std::string_view::npos ? path.size() : share + 1;
}

// Only `text` is folded, so `start` has to be given in upper case.
bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != start[i]) return false;
  }
  return true;
}

// The full path the system makes of `path`: against the working directory, '/' as '\', dots
// resolved; a "\\?\" path as it is.
std::string fullPathName(const std::string& path) {
  // The size asked for first includes the final NUL, the length returned later does not. A length
  // that is not below `size` means that the path outgrew the buffer between the two calls.
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::string full(size, '\0');
  const DWORD length = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// The path of the open `file` in its drive-letter or UNC form.
std::string finalPathName(HANDLE file) {
  const DWORD size = GetFinalPathNameByHandleA(file, nullptr, 0, FILE_NAME_NORMALIZED);
  if (size == 0) return {};
  std::string name(size, '\0');
  const DWORD length = GetFinalPathNameByHandleA(file, name.data(), size, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= size) return {};
  name.resize(length);
  // The prefix has 8 characters; cutting 7 keeps its last backslash, and the one added makes
  // "\\server\share" of it.
  if (startsWithIgnoringCase(name, "\\\\?\\UNC\\")) return "\\" + name.substr(7);
  if (name.compare(0, 4, "\\\\?\\") == 0) return name.substr(4);
  return name;
}

}  // namespace

size_t absoluteRootLength(std::string_view path) {
  if (isDriveRoot(path)) return 3;
  if (path.size() < 3 || !isPathSeparator(path[0]) || !isPathSeparator(path[1])) return 0;
  // Tested before the plain share form, which would take the "?" for a server name.
  if (path.compare(0, 4, "\\\\?\\") == 0) {
    const std::string_view rest = path.substr(4);
    if (isDriveRoot(rest)) return 7;
    if (!startsWithIgnoringCase(rest, "UNC\\")) return 0;
    const size_t share = shareRootLength(rest.substr(4));
    return share == 0 ? 0 : 8 + share;
  }
  const size_t share = shareRootLength(path.substr(2));
  return share == 0 ? 0 : 2 + share;
}

std::string absolutePath(const std::string& path) {
  if (path.empty() || isNormalAbsolutePath(path)) return path;
  std::string full = fullPathName(path);
  return full.empty() ? path : full;
}

std::string resolvedPath(const std::string& path) {
  std::string full = fullPathName(path);
  if (full.empty()) return {};
  // Access 0 is enough to query the name, and FILE_FLAG_BACKUP_SEMANTICS is needed to open a
  // directory.
  HANDLE entry =
      CreateFileA(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // An entry that is missing or cannot be opened still gets its full path, with any links in it
  // unresolved.
  if (entry == INVALID_HANDLE_VALUE) return full;
  std::string resolved = finalPathName(entry);
  CloseHandle(entry);
  return resolved.empty() ? full : resolved;
}

}  // namespace corvane
