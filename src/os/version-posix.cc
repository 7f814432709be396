#include "os/version.h"

namespace movra {

const char* const kPlatformSuffix = "/lnx";

}  // namespace movra
