// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/tree_owner.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace movra {

// Compares the effective user with the owner that stat reports for the directory, then looks that
// owner's id up in the user database.
std::string otherOwnerOfRootRun(const std::string& dir) {
  struct stat st = {};
  if (::geteuid() != 0 || ::stat(dir.c_str(), &st) != 0 || st.st_uid == 0) return "";
  struct passwd entry = {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    // pw_name points into buffer, so it is copied into the returned string before buffer goes.
    return found->pw_name;
  }
  return std::to_string(st.st_uid);
}

}  // namespace movra
