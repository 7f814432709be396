/*
 * Makes CR LF, two bytes, the line end on Windows.
 */
#include "corvane/line_end.h"

namespace corvane {

const std::string_view kPlatformLineEnd = "\r\n";

}  // namespace corvane
