// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

namespace movra_test {

// Gives the tests scratch directories, file reading and writing, and comparisons that hold across
// path separators and line ends. readFile returns the bytes untouched; readText and logLines build
// on it, the latter through splitLines. A directory that cannot be made or a file that cannot be
// written is recorded as a failure of the running test without stopping it, whereas an unreadable
// file just reads as empty.
ScopedTempDir::ScopedTempDir() : ScopedTempDir(std::filesystem::temp_directory_path()) {}

ScopedTempDir::ScopedTempDir(const std::filesystem::path& base) {
  // Static, so directories made later in the same process go on in one random sequence instead of
  // seeding again.
  static std::mt19937_64 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Six characters as mkdtemp draws them: tests that print the path keep within a line.
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "movra-test-";
    // The array's size counts the closing NUL, so 1 is taken off: 37 - 1 leaves the indexes 0 to
    // 35.
    for (int i = 0; i < 6; ++i) name += kAlphabet[random() % (sizeof(kAlphabet) - 1)];
    std::filesystem::path candidate = base / name;
    std::error_code ec;
    // Fails on an existing directory: no other test's directory is ever taken.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  ADD_FAILURE() << "cannot make a temporary directory under " << base;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // A test may have taken the owner's permissions from the directory, which would keep its entries
  // from being removed. Only the top directory gets them back, not those below it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ScopedTempDir::file(const std::string& name) const {
  return (path_ / name).make_preferred().string();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void copyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A directory is visited before its contents, so the target's parent exists when a file is
  // copied. Files directly under `from` need `to` to exist already. These calls throw on failure.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
    const std::filesystem::path target = to / std::filesystem::relative(entry.path(), from);
    if (entry.is_directory()) {
      std::filesystem::create_directories(target);
    } else {
      std::filesystem::copy_file(entry.path(), target,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}

void setLocalNoon(const std::string& path, int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  // Lets mktime work out whether daylight saving time holds on that day; a fixed 0 could move noon
  // by an hour.
  t.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(mktime(&t));
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

std::vector<std::string> entryNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readText(const std::filesystem::path& path) {
  std::string text = readFile(path);
  if (std::filesystem::path::preferred_separator == '/') return text;
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR or one at the
    // very end stays.
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lines.push_back(text[i]);
  }
  return lines;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  // An LF at the end of the text opens no further line: "a\n\nb\n" gives "a", "" and "b".
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> logLines(const std::filesystem::path& path) {
  // "L YYYY-MM-DD HH:MM:SS text"
  constexpr size_t kStampEnd = 22;
  std::vector<std::string> lines;
  for (const std::string& line : splitLines(readFile(path))) {
    if (line.empty() || line[0] == '-') continue;
    // The letter and its space take 2 characters, the date and time 19 and the space after them 1,
    // so the text starts at 22. A shorter line has no full stamp and is kept whole.
    lines.push_back(line.size() < kStampEnd ? line : line.substr(0, 2) + line.substr(kStampEnd));
  }
  return lines;
}

::testing::AssertionResult samePath(const std::string& expected, const std::string& actual) {
  if (std::filesystem::path(expected) == std::filesystem::path(actual)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected the path " << expected << ", got " << actual;
}

std::string nativePath(const std::string& path) {
  return std::filesystem::path(path).make_preferred().string();
}

bool symbolicLinksCanBeMade() {
  ScopedTempDir dir;
  std::error_code ec;
  std::filesystem::create_symlink(dir.path() / "target", dir.path() / "link", ec);
  // Looks for the link itself as well, since a call may report success and make none. The target
  // need not exist, because is_symlink does not follow the link.
  return !ec && std::filesystem::is_symlink(dir.path() / "link", ec);
}

std::string regexEscape(const std::string& text) {
  static const std::string kSpecial = "\\^$.|?*+()[]{}";
  std::string escaped;
  for (char c : text) {
    // The backslash is in the set too, so "C:\a.b" becomes "C:\\a\.b".
    if (kSpecial.find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace movra_test
