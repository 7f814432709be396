// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include <windows.h>

#include "corvane/file_status.h"

namespace corvane {
namespace {

// FILETIME counts 100 ns steps from 1601; the clock's seconds count from 1970.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;

// The high half is widened first, as a shift by 32 would not fit a DWORD: high 1 and low 5 give
// 4294967301.
int64_t combine(DWORD high, DWORD low) {
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

// The status from the attributes, size and write time that both look-ups give.
template <typename Data>
void fill(const Data& data, FileStatus* status) {
  status->directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status->regular = !status->directory && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  status->size = combine(data.nFileSizeHigh, data.nFileSizeLow);
  const int64_t sinceEpoch =
      combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime) -
      kUnixEpochInFileTime;
  // A second has 10,000,000 steps: 15,000,000 steps after the epoch give 1,500,000,000 ns here and
  // 1 s below.
  status->mtimeNanoseconds = sinceEpoch * 100;
  status->mtime = static_cast<std::time_t>(sinceEpoch / 10000000);
}

// The volume and the file's index on it, which tell files apart as a device and an inode do.
bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  // Access 0 is enough to ask for file information, and full sharing lets other users keep the
  // file open; without the backup flag a directory could not be opened.
  HANDLE handle =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

bool getFileStatus(const std::string& path, FileStatus* status) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  fill(data, status);
  return true;
}

bool listDirectoryStatus(const std::string& dir, std::vector<DirectoryEntry>* entries) {
  std::string pattern = dir;
  // An empty `dir` gives the bare pattern "*", which lists the current directory; a separator
  // would make it the drive's root.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  WIN32_FIND_DATAA data{};
  HANDLE find = FindFirstFileA((pattern + "*").c_str(), &data);
  // No match at all means an empty listing, as in an empty drive root, which has no "." entry.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  // FindFirstFileA has already delivered the first entry, so it is handled before asking for
  // another; `continue` still runs that call.
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    DirectoryEntry& added = entries->emplace_back();
    added.name = name;
    fill(data, &added.status);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return true;
}

bool isRegularFileEntry(const std::string& path, int64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  const DWORD notRegular =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
  // The attributes are those of a link itself, so the reparse flag is what turns symbolic links
  // away.
  if (data.dwFileAttributes & notRegular) return false;
  *size = combine(data.nFileSizeHigh, data.nFileSizeLow);
  return true;
}

bool sameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  // A file index is unique only within its volume, so the serial number must match too.
  return identify(a, &first) && identify(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace corvane
