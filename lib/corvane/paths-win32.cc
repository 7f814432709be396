#include "corvane/paths.h"

#include <cctype>

namespace corvane {

const char kPathSeparator = '\\';

// Only the drive form "C:\"; a UNC or drive-relative path is taken as relative here.
size_t absoluteRootLength(std::string_view path) {
  bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
               path[1] == ':' && isPathSeparator(path[2]);
  return drive ? 3 : 0;
}

}  // namespace corvane
