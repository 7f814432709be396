#include "frame/version.h"

#include <string_view>

#include "corvane/strings.h"

namespace movra {
namespace {

constexpr unsigned kMajor = 1, kMinor = 0, kPatch = 0;
constexpr const char* kExtraTag = "";
constexpr std::string_view kReleaseTag = "-stable";
constexpr const char* kBuildDate = "18-09-02";

}  // namespace

std::string makeVersionString() {
  std::string version = corvane::strprintf("%u.%u.%u%s%s", kMajor, kMinor, kPatch, kExtraTag,
                                           std::string(kReleaseTag).c_str());
  version += kPlatformSuffix;
  if (kReleaseTag != "-stable") version += corvane::strprintf(" %s", kBuildDate);
  return corvane::strprintf("Movra %s", version.c_str());
}

}  // namespace movra
