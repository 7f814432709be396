#include "os/version.h"

namespace movra {

const char* const kPlatformSuffix = "/w32";

}  // namespace movra
