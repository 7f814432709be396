// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A node tree in a temporary directory, its configuration written through the documented
// syntax, and runs of the real movra binary on it.
#ifndef MOVRA_TESTS_E2E_NODE_H_
#define MOVRA_TESTS_E2E_NODE_H_

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace movra_test {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class Node {
 public:
  // A node with our address 2:5020/1, one link 2:5020/2 and every directory the checks need
  // (inbound, pass, files, log, ...) under the temporary directory, with "out" for an outbound.
  Node();
  // The same node in a fresh directory under `base` (a file system of the test's own, say).
  explicit Node(const std::filesystem::path& base);

  // Adds a configuration line after the basics.
  Node& line(const std::string& configLine);
  // Leaves out a line of the basics: the one starting with `keyword`.
  Node& without(const std::string& keyword);

  // `relative` under the node's directory.
  std::string path(const std::string& relative) const;

  // Writes movra.conf and runs movra with `args` and CORVANE_CONFIG naming it.
  RunResult run(const std::vector<std::string>& args);
  // Runs movra on whatever the configuration file holds now.
  RunResult runAsIs(const std::vector<std::string>& args);
  // Writes movra.conf and starts movra without waiting; its process id.
  int start(const std::vector<std::string>& args);
  // Starts movra on whatever the configuration file holds now (runs started together must not
  // rewrite it under each other).
  int startAsIs(const std::vector<std::string>& args);
  // Waits for a started movra; its exit code (on POSIX 128 + signal when killed). One that has
  // not ended within five minutes fails the test and is killed.
  int wait(int pid);
  // Ends a started movra at once, as a crash would.
  void kill(int pid);
  // The runs from now on start `binary`, a build of movra (the fault tests' one, say).
  void useBinary(const std::string& binary) { binary_ = binary; }

  // A received file and its TIC file in `inbound` (a directory of the node, "in" say): the TIC
  // gets File, Area, Size and Crc lines for `content` and then `ticLines`.
  void receive(const std::string& inbound, const std::string& ticName, const std::string& fileName,
               const std::string& content, const std::string& area, const std::string& ticLines);

  // The lines of log/movra.log as "L text", the time stamp taken out.
  std::vector<std::string> log() const;
  bool logged(const std::string& levelAndText) const;

  std::string config() const;

 private:
  int spawn(const std::vector<std::string>& args);

  ScopedTempDir dir_;
  std::string binary_ = MOVRA_BINARY;
  std::vector<std::string> basics_;
  std::vector<std::string> lines_;
};

// Everything that can change about the tree under `root`: names, kinds, link targets, modes and
// contents, one line an entry, so that a test can tell that nothing in it changed.
std::string treeFingerprint(const std::filesystem::path& root);

// Whether the movra under test makes hard links through backup streams (a Windows build).
constexpr bool kBackupStreamLinks =
#ifdef MOVRA_BACKUP_STREAM_LINKS
    true;
#else
    false;
#endif

// The version text movra prints as its banner.
extern const std::string kBanner;

}  // namespace movra_test

#endif  // MOVRA_TESTS_E2E_NODE_H_
