// Writing the content of a file: appending to it, and replacing it whole so that no reader ever
// sees half of it.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "corvane/file_descriptor.h"
#include "corvane/files.h"
#include "corvane/paths.h"

namespace corvane {

namespace fs = std::filesystem;

int appendToFile(const std::string& path, std::string_view text, std::string* err) {
  const int raw = openFile(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  if (raw < 0) return failWithErrno(err, path, errno);
  FileDescriptor out(raw);
  size_t written = 0;
  if (!writeAll(out.get(), text, &written)) {
    const int errnum = errno;
    // Under the writer's lock nobody else appends: the file ended `written` bytes earlier.
    struct stat st = {};
    if (written > 0 && fstat(out.get(), &st) == 0 && st.st_size >= static_cast<off_t>(written)) {
      (void)!ftruncate(out.get(), st.st_size - static_cast<off_t>(written));
    }
    return failWithErrno(err, path, errnum);
  }
  if (out.close() != 0) return failWithErrno(err, path, errno);
  return 0;
}

int replaceFileContent(const std::string& path, std::string_view content, bool durable,
                       std::string* err) {
  if (path.empty() || path.find('\0') != std::string::npos) return failWithErrno(err, path, ENOENT);
  fs::path target(path);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) return failWithErrno(err, path, ec.value());
  }
  struct stat st = {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return failWithErrno(err, path, errno);

  std::string dir = target.parent_path().string();
  addTrailingSeparator(dir);
  std::string tmp;
  // A new file gets the usual mode less the umask; an existing one its own mode below.
  const int raw =
      createHiddenFile(dir, target.filename().string() + ".edit", exists ? 0600 : 0666, &tmp);
  if (raw < 0) return failWithErrno(err, path, errno);
  FileDescriptor out(raw);
  auto abandon = [&](int errnum) {
    if (out.get() >= 0) out.close();
    ::unlink(tmp.c_str());
    return failWithErrno(err, path, errnum);
  };
  if (!writeAll(out.get(), content)) return abandon(errno);
  if (exists) {
    // The owner first: a change of owner may clear the set-id bits that the mode then restores.
    // Only root may give a file away; a member of the file's group may still keep the group.
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) &&
        fchown(out.get(), st.st_uid, st.st_gid) != 0 &&
        fchown(out.get(), static_cast<uid_t>(-1), st.st_gid) != 0) {
      // The file is ours now; its mode still holds.
    }
    if (fchmod(out.get(), st.st_mode & 07777) != 0) return abandon(errno);
  }
  if (durable && fsync(out.get()) != 0) return abandon(errno);
  if (out.close() != 0) return abandon(errno);
  if (::rename(tmp.c_str(), target.c_str()) != 0) return abandon(errno);
  if (durable) syncDirectory(dir);
  return 0;
}

}  // namespace corvane
