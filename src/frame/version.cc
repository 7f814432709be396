// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/version.h"

#include <string_view>

#include "corvane/strings.h"

namespace movra {
namespace {

// The numbers come from the project version in CMakeLists.txt, the one place that holds them.
constexpr unsigned kMajor = MOVRA_VERSION_MAJOR, kMinor = MOVRA_VERSION_MINOR,
                   kPatch = MOVRA_VERSION_PATCH;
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
