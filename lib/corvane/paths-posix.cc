/*
 * Makes "/" the separator and the whole root, one character long.
 */
#include "corvane/paths.h"

namespace corvane {

const char kPathSeparator = '/';

size_t absoluteRootLength(std::string_view path) {
  return !path.empty() && path[0] == '/' ? 1 : 0;
}

}  // namespace corvane
