// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/own_directory.h"

#include <errno.h>

#include <filesystem>
#include <system_error>

#include "corvane/paths.h"
#include "msgbase/file_system.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// `path` in a form that compares with another: absolute, normal, without a trailing separator
// past its root. Strings, not std::filesystem paths, which drop the root of a \\server\share
// path on Windows.
std::string comparable(const std::string& path) {
  std::string p = absolutePath(path);
  while (p.size() > absoluteRootLength(p) && isPathSeparator(p.back())) p.pop_back();
  return p;
}

// The comparable directory above the comparable `path`; "" above its root.
std::string parentOf(const std::string& path) {
  const size_t root = absoluteRootLength(path);
  if (path.size() <= root) return "";
  std::string parent(directoryPart(path));
  while (parent.size() > root && isPathSeparator(parent.back())) parent.pop_back();
  return parent.size() < root ? std::string() : parent;
}

// Whether making the directory `made` makes `kept`: it is `kept` or lies above it.
bool makes(const std::string& made, const std::string& kept) {
  if (kept.compare(0, made.size(), made) != 0) return false;
  return kept.size() == made.size() || isPathSeparator(made.back()) ||
         isPathSeparator(kept[made.size()]);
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
  std::vector<std::string> keptPaths;
  for (const std::string& k : kept) keptPaths.push_back(comparable(k));
  for (std::string p = comparable(dir); !p.empty(); p = parentOf(p)) {
    if (fs::exists(fs::symlink_status(p, ec))) break;
    for (const std::string& k : keptPaths) {
      if (makes(p, k)) {
        errno = ENOENT;
        return -1;
      }
    }
  }
  return msgbase::_createDirectoryTree(dir);
}

int makeOwnDirectory(const Config& config, const std::string& dir) {
  return makeDirectoryKeeping(dir, mailerDirectories(config));
}

}  // namespace corvane
