#include "corvane/paths.h"

namespace corvane {

const char kPathSeparator = '\\';

}  // namespace corvane
