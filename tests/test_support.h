// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Helpers shared by every test suite.
#ifndef MOVRA_TESTS_TEST_SUPPORT_H_
#define MOVRA_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace movra_test {

// A fresh directory under the system's temporary directory (or under `base`), removed with
// everything in it.
class ScopedTempDir {
 public:
  ScopedTempDir();
  explicit ScopedTempDir(const std::filesystem::path& base);
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `path()` joined with `name`, as a string with the platform's separators.
  std::string file(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Writes `content` to `path` (binary), creating missing parent directories.
void writeFile(const std::filesystem::path& path, const std::string& content);
// The whole file, or an empty string when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// A text file movra writes for peers and sysops (flow file, files.bbs, list, log) with the
// platform's line ends read as LF, so that one expectation serves both platforms: on Windows
// each CR LF is read as LF (WindowsTest checks that movra writes CR LF there).
std::string readText(const std::filesystem::path& path);

// Copies the directories and files under `from` into `to`, replacing files of the same names.
// (The library's recursive copy copies nothing into an existing directory under mingw.)
void copyTree(const std::filesystem::path& from, const std::filesystem::path& to);

// Sets a file's time to noon of the given day, local time.
void setLocalNoon(const std::string& path, int year, int month, int day);

// The names of the entries of `dir`, sorted; none when it cannot be listed.
std::vector<std::string> entryNames(const std::filesystem::path& dir);

// The lines of `text`, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

// The lines of the log file at `path` as "L text", the time stamp taken out; the lines that
// open each run's part of the log ("- time program") are left out.
std::vector<std::string> logLines(const std::filesystem::path& path);

// Whether `expected` and `actual` name the same path, compared as paths: either separator where
// the platform takes both ("/ftn/out/" is "/ftn/out\\" on Windows), doubled ones as one.
::testing::AssertionResult samePath(const std::string& expected, const std::string& actual);

// `path` with the platform's separators, as movra writes a path it makes: for expected lines
// (of a log, a flow file, a list) that hold a path.
std::string nativePath(const std::string& path);

// Whether this system makes symbolic links (wine's CreateSymbolicLink is a stub that makes none).
bool symbolicLinksCanBeMade();

// `text` with every character a regular expression treats specially escaped, so that a path
// (whose backslashes are escapes there) matches as it is.
std::string regexEscape(const std::string& text);

}  // namespace movra_test

#endif  // MOVRA_TESTS_TEST_SUPPORT_H_
