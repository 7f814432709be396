#include "corvane/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corvane/paths.h"
#include "corvane/strings.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr size_t kChunkSize = 1 << 20;

bool isSeparator(char c) {
  return c == '/' || c == kPathSeparator;
}

// The one place where an errno value becomes text for callers.
int fail(std::string* err, const std::string& path, int errnum) {
  if (err != nullptr) *err = path + ": " + std::generic_category().message(errnum);
  errno = errnum;
  return -1;
}

// Kept for the life of the thread: a fresh 1 MiB buffer per call would page-fault it in again.
std::vector<unsigned char>& chunkBuffer() {
  thread_local std::vector<unsigned char> buffer(kChunkSize);
  return buffer;
}

// The directory part of `path` including its final separator, or "" for a bare name.
std::string_view directoryPart(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (isSeparator(path[i - 1])) return path.substr(0, i);
  }
  return {};
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes and reports the result, which can carry a late write error.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Opens a regular file for reading; other kinds (directories, FIFOs, devices) are refused
// before a read could block or never end.
int openRegular(const std::string& path, struct stat* st) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  int errnum = 0;
  if (fstat(fd, st) != 0) {
    errnum = errno;
  } else if (!S_ISREG(st->st_mode)) {
    errnum = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
  }
  if (errnum == 0) return fd;
  ::close(fd);
  errno = errnum;
  return -1;
}

ssize_t readSome(int fd, unsigned char* buf, size_t len) {
  ssize_t n;
  do {
    n = ::read(fd, buf, len);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool writeAll(int fd, const unsigned char* buf, size_t len) {
  while (len > 0) {
    const ssize_t n = ::write(fd, buf, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buf += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// Creates a new hidden file in `dir` (which ends with a separator or is empty); the leading '.'
// keeps directory scans from taking it for an arrived file.
int createTemporary(std::string_view dir, mode_t mode, std::string* tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = std::string(dir) + ".copy-" + std::to_string(getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + ".tmp";
    int fd;
    do {
      fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void syncDirectory(std::string_view dir) {
  const std::string path = dir.empty() ? std::string(".") : std::string(dir);
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Not every file system can sync a directory; the rename itself has succeeded either way.
  if (fd.get() >= 0) (void)fsync(fd.get());
}

int copyFile(const std::string& from, const std::string& to, bool durable, std::string* err) {
  struct stat st = {};
  Fd in(openRegular(from, &st));
  if (in.get() < 0) return fail(err, from, errno);
  if (to.empty() || to.find('\0') != std::string::npos) return fail(err, to, ENOENT);

  const std::string_view dir = directoryPart(to);
  std::string tmp;
  Fd out(createTemporary(dir, st.st_mode & 0777, &tmp));
  if (out.get() < 0) return fail(err, to, errno);

  auto abandon = [&](const std::string& path, int errnum) {
    out.reset();
    ::unlink(tmp.c_str());
    return fail(err, path, errnum);
  };

  std::vector<unsigned char>& buf = chunkBuffer();
  for (;;) {
    const ssize_t n = readSome(in.get(), buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) return abandon(from, errno);
    if (!writeAll(out.get(), buf.data(), static_cast<size_t>(n))) return abandon(to, errno);
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(out.get(), times) != 0) return abandon(to, errno);
  if (durable && fsync(out.get()) != 0) return abandon(to, errno);
  if (out.close() != 0) return abandon(to, errno);
  if (::rename(tmp.c_str(), to.c_str()) != 0) return abandon(to, errno);
  if (durable) syncDirectory(dir);
  return 0;
}

// --- adaptcase: directory listings by directory path ---

struct Listing {
  fs::file_time_type mtime;
  bool reusable = false;
  // (lower-case name, name on disk), sorted; the first of equal lower-case names is the least
  // in byte order.
  std::vector<std::pair<std::string, std::string>> names;
};

class ListingCache {
 public:
  // The first entry of `dir`, in byte order, that equals `name` without regard to case; empty
  // when none. (An exact spelling that exists never gets here.)
  std::string find(const std::string& dir, std::string_view name) {
    std::lock_guard<std::mutex> guard(mutex_);
    const Listing* listing = get(dir);
    if (listing == nullptr) return {};
    const std::string key = lowerCopy(name);
    auto it = std::lower_bound(listing->names.begin(), listing->names.end(),
                               std::make_pair(key, std::string()));
    if (it == listing->names.end() || it->first != key) return {};
    return it->second;
  }

 private:
  static constexpr size_t kMaxDirectories = 64;

  const Listing* get(const std::string& dir) {
    std::error_code ec;
    // Keyed by absolute path: a relative one names another directory after a chdir.
    const std::string key = fs::path(dir).is_absolute() ? dir : fs::absolute(dir, ec).string();
    if (ec) return nullptr;
    const fs::file_time_type mtime = fs::last_write_time(dir, ec);
    if (ec) return nullptr;
    auto found = listings_.find(key);
    if (found != listings_.end() && found->second.reusable && found->second.mtime == mtime) {
      return &found->second;
    }

    Listing listing;
    listing.mtime = mtime;
    const auto takenAt = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      listing.names.emplace_back(lowerCopy(name), std::move(name));
    }
    if (ec) return nullptr;
    std::sort(listing.names.begin(), listing.names.end());
    // A change soon after the listing, within the timestamp resolution (2 s on FAT), can leave
    // the time as it is; only a listing taken well after the last change is safe to reuse.
    listing.reusable = takenAt - mtime > std::chrono::seconds(2);

    if (found == listings_.end() && listings_.size() >= kMaxDirectories) listings_.clear();
    Listing& slot = listings_[key];
    slot = std::move(listing);
    return &slot;
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Listing> listings_;
};

ListingCache& listingCache() {
  static ListingCache cache;
  return cache;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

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

}  // namespace

int copy_file(const std::string& from, const std::string& to, std::string* err) {
  return copyFile(from, to, /*durable=*/false, err);
}

int move_file(const std::string& from, const std::string& to, std::string* err) {
  return move_file_using(&::rename, from, to, err);
}

int move_file_using(RenameStep renameStep, const std::string& from, const std::string& to,
                    std::string* err) {
  if (from.empty() || from.find('\0') != std::string::npos) return fail(err, from, ENOENT);
  if (to.empty() || to.find('\0') != std::string::npos) return fail(err, to, ENOENT);
  if (renameStep(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EXDEV) return fail(err, from, errno);
  // The source is the only other copy: the destination must be on disk before it goes.
  if (copyFile(from, to, /*durable=*/true, err) != 0) return -1;
  if (::unlink(from.c_str()) != 0) return fail(err, from, errno);
  return 0;
}

uint32_t filecrc32(const std::string& path, bool* ok, std::string* err) {
  if (ok != nullptr) *ok = false;
  struct stat st = {};
  Fd fd(openRegular(path, &st));
  if (fd.get() < 0) {
    fail(err, path, errno);
    return 0;
  }
  std::vector<unsigned char>& buf = chunkBuffer();
  uLong crc = crc32_z(0L, Z_NULL, 0);
  for (;;) {
    const ssize_t n = readSome(fd.get(), buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      fail(err, path, errno);
      return 0;
    }
    crc = crc32_z(crc, buf.data(), static_cast<z_size_t>(n));
  }
  if (ok != nullptr) *ok = true;
  return static_cast<uint32_t>(crc);
}

bool adaptcase(std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (exists(path)) return true;

  size_t pos = 0;
  while (pos < path.size() && isSeparator(path[pos])) ++pos;
  while (pos < path.size()) {
    size_t end = pos;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    const std::string_view component = std::string_view(path).substr(pos, end - pos);
    if (component != "." && component != ".." && !exists(path.substr(0, end))) {
      const std::string dir = pos == 0 ? std::string(".") : path.substr(0, pos);
      const std::string onDisk = listingCache().find(dir, component);
      if (onDisk.empty()) return false;
      path.replace(pos, component.size(), onDisk);  // same length: only the case differs
    }
    pos = end;
    while (pos < path.size() && isSeparator(path[pos])) ++pos;
  }
  return exists(path);
}

std::string GetFilenameFromPathname(std::string_view path) {
  return std::string(path.substr(directoryPart(path).size()));
}

std::string changeFileSuffix(const std::string& path, const std::string& suffix, bool inPlace) {
  if (path.empty() || suffix.empty() || path.find('\0') != std::string::npos ||
      std::any_of(suffix.begin(), suffix.end(),
                  [](char c) { return isSeparator(c) || c == '\0'; })) {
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
    std::error_code linkErr;
    // A hard link fails on an existing name instead of replacing it, as rename would.
    fs::create_hard_link(path, candidate, linkErr);
    if (!linkErr) {
      std::error_code removeErr;
      fs::remove(path, removeErr);
      if (!removeErr) return candidate;
      fs::remove(candidate, removeErr);
      return std::string();
    }
    if (linkErr == std::errc::file_exists) return std::nullopt;
    if (linkErr == std::errc::no_such_file_or_directory) return std::string();
    // No hard links on this file system: check, then rename.
    if (!isFree(candidate)) return std::nullopt;
    std::error_code renameErr;
    fs::rename(path, candidate, renameErr);
    return renameErr ? std::string() : candidate;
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

// The eight hex digits of the next unique name: from a seed drawn once a process from the time
// and the process id (names of two processes differ) and one counter (names of one process).
std::string nextUniqueName() {
  static const uint64_t seed =
      mix(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                std::chrono::nanoseconds(1)) ^
          (static_cast<uint64_t>(getpid()) << 40));
  static std::atomic<uint64_t> counter{0};
  return hex8(static_cast<uint32_t>(mix(seed + counter.fetch_add(1)) >> 32));
}

std::string makeUniqueDosFileName(const std::string& dir, const std::string& ext) {
  std::string prefix = dir;
  if (!prefix.empty() && !isSeparator(prefix.back())) prefix.push_back(kPathSeparator);
  const std::string suffix = ext.empty() ? std::string() : "." + ext;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = prefix + nextUniqueName() + suffix;
    if (isFree(path)) return path;
  }
  return {};
}

std::string writeUniqueDosFile(const std::string& dir, const std::string& ext,
                               std::string_view content, std::string* err) {
  std::string prefix = dir;
  if (!prefix.empty() && !isSeparator(prefix.back())) prefix.push_back(kPathSeparator);
  const std::string suffix = ext.empty() ? std::string() : "." + ext;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = prefix + nextUniqueName() + suffix;
    int raw;
    do {
      raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0 && errno == EEXIST) continue;
    if (raw < 0) {
      fail(err, path, errno);
      return {};
    }
    Fd out(raw);
    if (!writeAll(out.get(), reinterpret_cast<const unsigned char*>(content.data()),
                  content.size()) ||
        out.close() != 0) {
      int errnum = errno;
      ::unlink(path.c_str());
      fail(err, path, errnum);
      return {};
    }
    return path;
  }
  fail(err, prefix, EEXIST);
  return {};
}

int appendToFile(const std::string& path, std::string_view text, std::string* err) {
  int raw;
  do {
    raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return fail(err, path, errno);
  Fd out(raw);
  if (!writeAll(out.get(), reinterpret_cast<const unsigned char*>(text.data()), text.size()) ||
      out.close() != 0) {
    return fail(err, path, errno);
  }
  return 0;
}

bool listDirectory(const std::string& dir, const std::string& mask,
                   std::vector<std::string>* names) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) return false;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (patimat(name, mask)) names->push_back(name);
  }
  return !ec;
}

int replaceFileContent(const std::string& path, std::string_view content, bool durable,
                       std::string* err) {
  if (path.empty() || path.find('\0') != std::string::npos) return fail(err, path, ENOENT);
  fs::path target(path);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) return fail(err, path, ec.value());
  }
  struct stat st = {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(err, path, errno);

  static std::atomic<unsigned> counter{0};
  const fs::path dir = target.parent_path();
  std::string tmp;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    const std::string name = "." + target.filename().string() + ".edit-" +
                             std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
                             ".tmp";
    tmp = (dir / name).string();
    do {
      // A new file gets the usual mode less the umask; an existing one its own mode below.
      raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                   exists ? 0600 : 0666);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) return fail(err, path, errno);
  Fd out(raw);
  auto abandon = [&](int errnum) {
    if (out.get() >= 0) out.close();
    ::unlink(tmp.c_str());
    return fail(err, path, errnum);
  };
  if (!writeAll(out.get(), reinterpret_cast<const unsigned char*>(content.data()),
                content.size())) {
    return abandon(errno);
  }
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
  if (durable) {
    const std::string dirName = dir.empty() ? std::string(".") : dir.string();
    Fd dirFd(::open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Not every file system can sync a directory; the rename has taken place either way.
    if (dirFd.get() >= 0) (void)fsync(dirFd.get());
  }
  return 0;
}

}  // namespace corvane
