// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "node.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

#include "node_process.h"

namespace movra_test {

// Builds a node's directory tree and configuration text, starts the movra binary on them and reads
// back its output and log. `run` and `start` write movra.conf first, while the "AsIs" forms use
// the file as it stands; all four launch through `spawn`, and `wait` collects the exit code. Runs
// of one node share stdout.txt and stderr.txt, so the output of overlapping runs cannot be told
// apart. `treeFingerprint` stands alone and turns any directory tree into comparable text.
const std::string kBanner = std::string("Movra " MOVRA_VERSION "-stable") + kPlatformSuffix + "\n";

Node::Node() : Node(std::filesystem::temp_directory_path()) {}

Node::Node(const std::filesystem::path& base) : dir_(base) {
  std::string root = dir_.path().string();
  // `config()` puts these ahead of the lines a test adds, and 2:5020/2 is the only Link here, so a
  // test's first added lines can still be settings of that link.
  basics_ = {
      "address 2:5020/1",
      "Link 2:5020/2",
      "logFileDir $configDir/log",
      "fileAreaBaseDir $configDir/files",
      "passFileAreaDir $configDir/pass",
      "busyBaseDir $configDir/busy",
      "inboundDir $configDir/in",
      "protectedInboundDir $configDir/protin",
      "localInboundDir $configDir/localin",
  };
  // "out" is created, but the basics have no outbound line; a test that wants one adds it.
  for (const char* dir : {"log", "files", "pass", "busy", "in", "protin", "localin", "out"}) {
    std::filesystem::create_directories(dir_.path() / dir);
  }
}

Node& Node::line(const std::string& configLine) {
  lines_.push_back(configLine);
  return *this;
}

Node& Node::without(const std::string& keyword) {
  // The space makes the keyword match as a whole: "Link" removes "Link 2:5020/2", but "pass" does
  // not remove "passFileAreaDir ...".
  auto starts = [&](const std::string& l) { return l.rfind(keyword + " ", 0) == 0; };
  basics_.erase(std::remove_if(basics_.begin(), basics_.end(), starts), basics_.end());
  return *this;
}

std::string Node::path(const std::string& relative) const {
  return dir_.file(relative);
}

std::string Node::config() const {
  std::string text;
  for (const auto& l : basics_) text += l + "\n";
  for (const auto& l : lines_) text += l + "\n";
  return text;
}

RunResult Node::run(const std::vector<std::string>& args) {
  writeFile(path("movra.conf"), config());
  return runAsIs(args);
}

int Node::start(const std::vector<std::string>& args) {
  writeFile(path("movra.conf"), config());
  return spawn(args);
}

int Node::startAsIs(const std::vector<std::string>& args) {
  return spawn(args);
}

int Node::wait(int pid) {
  // A run that hangs fails its test instead of holding the whole suite.
  constexpr std::chrono::minutes kLimit(5);
  int code = waitProgram(pid, kLimit);
  if (code == kStillRunning) {
    ADD_FAILURE() << "movra (process " << pid << ") did not end within 5 minutes; it is killed";
    killProgram(pid);
    // The second wait collects the killed process, so its own exit code is returned and not
    // `kStillRunning`.
    code = waitProgram(pid, kLimit);
  }
  return code;
}

void Node::kill(int pid) {
  killProgram(pid);
}

void Node::receive(const std::string& inbound, const std::string& ticName,
                   const std::string& fileName, const std::string& content, const std::string& area,
                   const std::string& ticLines) {
  writeFile(path(inbound + "/" + fileName), content);
  // Size and Crc come from the same bytes as the file just written, so the pair agrees. No From or
  // password line is added; these have to come in `ticLines`, with their CR LF.
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size());
  char crcText[16];
  std::snprintf(crcText, sizeof crcText, "%08lX", crc);
  writeFile(path(inbound + "/" + ticName), "File " + fileName + "\r\nArea " + area + "\r\nSize " +
                                               std::to_string(content.size()) + "\r\nCrc " +
                                               crcText + "\r\n" + ticLines);
}

RunResult Node::runAsIs(const std::vector<std::string>& args) {
  int pid = spawn(args);
  RunResult result;
  // `spawn` has already recorded the failure, and the result keeps its exit code of -1.
  if (pid <= 0) return result;
  result.exitCode = wait(pid);
  result.out = consoleText(readFile(path("stdout.txt")));
  result.err = consoleText(readFile(path("stderr.txt")));
  return result;
}

int Node::spawn(const std::vector<std::string>& args) {
  int pid = startProgram(binary_, args, dir_.path().string(), path("movra.conf"),
                         path("stdout.txt"), path("stderr.txt"));
  if (pid < 0) ADD_FAILURE() << "cannot start " << binary_;
  return pid;
}

std::vector<std::string> Node::log() const {
  // Captures the one-character level and the text around the time stamp, so tests can compare
  // lines without knowing the time. It is static so that the pattern is compiled only once.
  static const std::regex stamped(R"((.) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*))");
  std::istringstream in(readText(path("log/movra.log")));
  std::vector<std::string> lines;
  std::string l;
  std::smatch m;
  while (std::getline(in, l)) {
    if (std::regex_match(l, m, stamped)) {
      lines.push_back(m[1].str() + " " + m[2].str());
    } else {
      // Lines that do not fit the pattern are kept under a prefix, so that searches for a
      // substring still see them.
      lines.push_back("unstamped: " + l);
    }
  }
  return lines;
}

bool Node::logged(const std::string& levelAndText) const {
  auto lines = log();
  return std::find(lines.begin(), lines.end(), levelAndText) != lines.end();
}

std::string treeFingerprint(const std::filesystem::path& root) {
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    // Describes a link itself and not its target. The iterator does not descend into linked
    // directories either, so nothing beyond `root` is read.
    const std::filesystem::file_status st = e.symlink_status();
    std::string entry = std::filesystem::relative(e.path(), root).string() + " " +
                        std::to_string(static_cast<int>(st.type())) + " " +
                        std::to_string(static_cast<int>(st.permissions()));
    if (std::filesystem::is_symlink(st))
      entry += " -> " + std::filesystem::read_symlink(e.path()).string();
    // False for links, since `st` comes from `symlink_status`; their target path is recorded above
    // instead. Times are not recorded, so rewriting a file with the same bytes goes unnoticed.
    if (std::filesystem::is_regular_file(st)) {
      const std::string content = readFile(e.path());
      entry += " crc " + std::to_string(crc32_z(0, reinterpret_cast<const Bytef*>(content.data()),
                                                content.size()));
    }
    entries.push_back(entry);
  }
  // Directory iteration has no fixed order, so two fingerprints of the same tree could differ
  // without this.
  std::sort(entries.begin(), entries.end());
  std::string all;
  for (const std::string& e : entries) all += e + "\n";
  return all;
}

}  // namespace movra_test
