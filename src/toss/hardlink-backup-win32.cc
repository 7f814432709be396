// Hard links for Windows systems without CreateHardLink: the new name is written into the file's
// backup stream as a link record, which NTFS turns into a further directory entry.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "msgbase/win32_system.h"
#include "toss/hardlink.h"

namespace movra {
namespace {

// With its terminating null, as the link record carries it.
std::vector<wchar_t> fullPath(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::vector<wchar_t> full(length);
  if (GetFullPathNameW(path.c_str(), length, full.data(), nullptr) == 0) return {};
  return full;
}

bool backupWrite(HANDLE file, const void* data, DWORD size, void** context) {
  DWORD written = 0;
  return BackupWrite(file, static_cast<BYTE*>(const_cast<void*>(data)), size, &written, FALSE,
                     FALSE, context) &&
         written == size;
}

}  // namespace

bool makeHardLink(const std::string& existingPath, const std::string& newPath) {
  const std::wstring wideNew = msgbase::widePath(newPath);
  if (wideNew.empty()) return false;
  std::vector<wchar_t> target = fullPath(wideNew);
  if (target.empty()) return false;

  HANDLE file = CreateFileA(existingPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;

  const DWORD nameBytes = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  WIN32_STREAM_ID header{};
  header.dwStreamId = BACKUP_LINK;
  header.dwStreamAttributes = 0;
  header.dwStreamNameSize = 0;
  header.Size.QuadPart = nameBytes;
  const DWORD headerBytes = static_cast<DWORD>(offsetof(WIN32_STREAM_ID, cStreamName));

  void* context = nullptr;
  const bool linked = backupWrite(file, &header, headerBytes, &context) &&
                      backupWrite(file, target.data(), nameBytes, &context);
  // The last call with abort set frees what BackupWrite kept between calls.
  DWORD ignored = 0;
  BackupWrite(file, nullptr, 0, &ignored, TRUE, FALSE, &context);
  CloseHandle(file);
  return linked;
}

}  // namespace movra
