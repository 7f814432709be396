// The platform's path separator. Directory settings end with it so that names are appended
// directly.
#ifndef CORVANE_PATHS_H_
#define CORVANE_PATHS_H_

#include <string>

namespace corvane {

// Defined by the platform's paths-<platform>.cc.
extern const char kPathSeparator;

// Appends the separator unless `dir` is empty or already ends with it.
inline void addTrailingSeparator(std::string& dir) {
  if (!dir.empty() && dir.back() != kPathSeparator) dir.push_back(kPathSeparator);
}

}  // namespace corvane

#endif  // CORVANE_PATHS_H_
