// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/plain_name.h"

#include <filesystem>
#include <system_error>

#include "corvane/strings.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Checks names against fixed rules before they are joined to a directory. plainNameError looks at
// the text alone and returns the first rule broken, so the order of its tests decides the message.
// pathInside calls it first and then looks at the disk, since a plain name may still be a symbolic
// link to somewhere else. An empty string means success from plainNameError but refusal from
// pathInside.
constexpr size_t kMaxName = 255;
constexpr size_t kMaxLogValue = 160;

// Windows opens the device for such a name whatever extension follows, and blanks before the
// extension do not count: "nul.txt" and "COM1 .zip" are devices.
bool isDeviceName(std::string_view name) {
  // Cuts at the first dot: "Aux .tar.gz" gives "Aux ", then "Aux" once the blank is gone.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (iequals(stem, device)) return true;
  }
  return stem.size() == 4 &&
         (iequals(stem.substr(0, 3), "COM") || iequals(stem.substr(0, 3), "LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string plainNameError(std::string_view name, NameKind kind) {
  if (name.empty()) return "empty name";
  if (name == "." || name == "..") return "names a directory";
  if (name.size() > kMaxName) return "longer than 255 characters";
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':') return "holds a path separator or a drive";
    // The unsigned value keeps bytes from 0x80 up out of this test where char is signed.
    if (u < 0x20 || u == 0x7f) return "holds a control character";
    if (c == '<' || c == '>' || c == '"' || c == '|') return "holds a character Windows forbids";
    if (kind == NameKind::kFile && (c == '*' || c == '?')) return "holds a wildcard";
  }
  if (kind == NameKind::kMask) return "";
  if (name.back() == '.' || name.back() == ' ') return "ends in a dot or a blank";
  if (isDeviceName(name)) return "is a Windows device name";
  return "";
}

std::string pathInside(const std::string& dir, std::string_view name, std::string* why) {
  auto refuse = [&](const std::string& cause) {
    if (why != nullptr) *why = cause;
    return std::string();
  };
  if (std::string cause = plainNameError(name); !cause.empty()) return refuse(cause);
  std::string path = dir + std::string(name);
  std::error_code ec;
  // A name with no entry yet is no link either, so a file still to be created passes here.
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  // A link that stays inside (FILE.ZIP -> file.zip, say) is as good as the entry it names.
  const fs::path target = fs::weakly_canonical(path, ec);
  if (ec) return refuse("is a symbolic link that leads nowhere");
  // Separators go so that `base` has the form of parent_path(); a lone "/" stays as the root.
  std::string parent = dir;
  while (parent.size() > 1 && (parent.back() == '/' || parent.back() == '\\')) parent.pop_back();
  // An empty `dir` stands for the working directory.
  const fs::path base = fs::weakly_canonical(parent.empty() ? fs::path(".") : fs::path(parent), ec);
  // The target must lie directly in the directory, so a link into a subdirectory is refused too.
  if (ec || target.parent_path() != base) {
    return refuse("is a symbolic link out of its directory");
  }
  return path;
}

std::string clipForLog(std::string_view value) {
  // A 200-byte value becomes its first 160 bytes and "...(200 bytes)".
  if (value.size() <= kMaxLogValue) return std::string(value);
  return std::string(value.substr(0, kMaxLogValue)) + "...(" + std::to_string(value.size()) +
         " bytes)";
}

}  // namespace corvane
