// The platform's path separator. Directory settings end with it so that names are appended
// directly.
#ifndef CORVANE_PATHS_H_
#define CORVANE_PATHS_H_

#include <string>
#include <string_view>

namespace corvane {

// Defined by the platform's paths-<platform>.cc.
extern const char kPathSeparator;

// Whether `c` separates the components of a path: '/', and the platform's separator.
inline bool isPathSeparator(char c) {
  return c == '/' || c == kPathSeparator;
}

// The directory part of `path` including its final separator, or "" for a bare name.
inline std::string_view directoryPart(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (isPathSeparator(path[i - 1])) return path.substr(0, i);
  }
  return {};
}

// The length of the root that makes `path` absolute ("/", or "C:\\" on Windows), 0 when it is
// relative. Platform-defined.
size_t absoluteRootLength(std::string_view path);

// True when `path` is absolute, separated by kPathSeparator only and without empty, "." or
// ".." components (a final separator aside): what making it absolute and normal gives back
// unchanged.
bool isNormalAbsolutePath(std::string_view path);

// Makes `dir` a prefix for names: each '/' becomes the platform's separator (on Windows, where
// both work, so that logged paths read alike) and the separator is appended unless `dir` is
// empty or already ends with it.
inline void addTrailingSeparator(std::string& dir) {
  for (char& c : dir) {
    if (isPathSeparator(c)) c = kPathSeparator;
  }
  if (!dir.empty() && dir.back() != kPathSeparator) dir.push_back(kPathSeparator);
}

}  // namespace corvane

#endif  // CORVANE_PATHS_H_
