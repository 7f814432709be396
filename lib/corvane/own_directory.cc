#include "corvane/own_directory.h"

#include <errno.h>

#include <filesystem>
#include <system_error>

#include "msgbase/files.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// `path` in a form that compares with another: normal, without a trailing separator.
fs::path comparable(const std::string& path) {
  fs::path p = fs::path(path).lexically_normal();
  while (!p.empty() && !p.has_filename() && p != p.root_path()) p = p.parent_path();
  return p;
}

// Whether making the directory `made` makes `kept`: it is `kept` or lies above it.
bool makes(const fs::path& made, const fs::path& kept) {
  auto k = kept.begin();
  for (const fs::path& part : made) {
    if (k == kept.end() || part != *k) return false;
    ++k;
  }
  return true;
}

}  // namespace

std::vector<std::string> mailerDirectories(const Config& config) {
  std::vector<std::string> dirs;
  for (const std::string* dir : {&config.outbound, &config.inboundDir, &config.protectedInboundDir,
                                 &config.localInboundDir}) {
    if (!dir->empty()) dirs.push_back(*dir);
  }
  return dirs;
}

int makeDirectoryKeeping(const std::string& dir, const std::vector<std::string>& kept) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return 0;
  std::vector<fs::path> keptPaths;
  for (const std::string& k : kept) keptPaths.push_back(comparable(k));
  for (fs::path p = comparable(dir); !p.empty(); p = p.parent_path()) {
    if (fs::exists(fs::symlink_status(p, ec))) break;
    for (const fs::path& k : keptPaths) {
      if (makes(p, k)) {
        errno = ENOENT;
        return -1;
      }
    }
    if (p == p.parent_path()) break;
  }
  return msgbase::_createDirectoryTree(dir);
}

int makeOwnDirectory(const Config& config, const std::string& dir) {
  return makeDirectoryKeeping(dir, mailerDirectories(config));
}

}  // namespace corvane
