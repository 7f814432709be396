// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/short_alias.h"

#include <cctype>
#include <filesystem>

#include "corvane/files.h"
#include "corvane/strings.h"
#include "msgbase/file_system.h"
#include "names/name_case.h"
#include "os/hardlink.h"

namespace movra {

// Decides which names fit 8.3 and makes aliases for those that do not. The check works on an
// upper-cased copy, so letter case does not count, and an empty name does not fit. keepLongName
// copies File into Lfile, so it has to run before File is given an alias.
bool fitsShortName(const std::string& name) {
  std::string upper = name;
  corvane::strUpper(upper);
  return !name.empty() && isShortName(upper);
}

bool needsShortAlias(const corvane::Link& link, const std::string& fileName) {
  return link.shortNamesOnly && !fitsShortName(fileName);
}

// With "0a1b2c3d" and "notes.tar.g-z" the result is "0A1B2C3D.GZ": only the last extension counts
// and other characters are skipped. Without a dot in `fileName` the alias has no extension.
std::string shortAliasName(const std::string& ticName, const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  std::string extension;
  for (size_t i = dot == std::string::npos ? fileName.size() : dot + 1;
       i < fileName.size() && extension.size() < 3; ++i) {
    const unsigned char c = static_cast<unsigned char>(fileName[i]);
    if (std::isalnum(c)) extension.push_back(static_cast<char>(std::toupper(c)));
  }
  std::string alias = ticName;
  corvane::strUpper(alias);
  return extension.empty() ? alias : alias + "." + extension;
}

bool makeShortAlias(const std::string& filePath, const std::string& aliasPath) {
  std::error_code ec;
  // Checked first because a hard link cannot be made over an existing name. A missing alias only
  // sets `ec` and yields false.
  if (std::filesystem::equivalent(filePath, aliasPath, ec)) return true;
  return makeHardLink(filePath, aliasPath) || corvane::copy_file(filePath, aliasPath) == 0;
}

void keepLongName(TicRecord& tic) {
  if (tic.lfile.empty() && !fitsShortName(tic.file)) tic.lfile = tic.file;
}

}  // namespace movra
