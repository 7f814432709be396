// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A filelist run that fails or is killed at any call: the list, the dirlist and each files.bbs
// under their names are whole, the old ones or the new; a run that ended with 0 wrote them all,
// and one more run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "fault_run.h"
#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Two areas whose files.bbs need tidying (B.ZIP has no entry, GONE.ZIP and OLD.TXT no file), a
// BBS area, and the lists of a run before.
class FilelistNode {
 public:
  FilelistNode() {
    node_.line("FileArea ONE $configDir/files/one -d \"First area\"")
        .line("FileArea TWO $configDir/files/two")
        .line("BbsArea UPLOADS $configDir/bbs/up");
    // One date for every node, so that all lists are the same.
    const auto when = std::chrono::file_clock::from_sys(
        std::chrono::system_clock::from_time_t(1767355200));  // 2 January 2026, noon UTC
    for (const char* file :
         {"files/one/A.ZIP", "files/one/B.ZIP", "files/two/C.TXT", "bbs/up/U.ZIP"}) {
      writeFile(node_.path(file), std::string("content of ") + file);
      fs::last_write_time(node_.path(file), when);
    }
    for (const auto& [file, content] : originals()) writeFile(node_.path(file), content);
  }

  // The files a run writes, as they are before it.
  static std::map<std::string, std::string> originals() {
    return {{"files/one/files.bbs", "A.ZIP Archive A\nGONE.ZIP vanished\n"},
            {"files/two/files.bbs", "OLD.TXT gone\nC.TXT Text C\n"},
            {"list.txt", "the list of the run before\n"},
            {"dirs.txt", "the dirlist of the run before\n"}};
  }

  RunResult run(const std::string& fault, const std::string& countFile = "") {
    RunResult r =
        runWithFault(node_, {"-q", "filelist", node_.path("list.txt"), node_.path("dirs.txt")},
                     fault, countFile, !started_);
    started_ = true;
    return r;
  }

  // What the files of originals() hold now, the node's directory named "NODE" (the dirlist
  // names it), so that the nodes of a sweep compare.
  std::map<std::string, std::string> written() const {
    const std::string dir = node_.path("");
    std::map<std::string, std::string> now;
    for (const auto& entry : originals()) {
      // As text: a rewrite on Windows may end the lines with CR LF.
      std::string text = readText(node_.path(entry.first));
      for (size_t at; (at = text.find(dir)) != std::string::npos;) {
        text.replace(at, dir.size(), "NODE/");
      }
      now[entry.first] = text;
    }
    return now;
  }
  // The hidden temporaries left in the directories written.
  int temporaries() const {
    int n = 0;
    for (const char* dir : {"", "files/one", "files/two", "bbs/up"}) {
      for (const auto& e : fs::directory_iterator(node_.path(dir))) {
        n += e.path().filename().string().rfind(".", 0) == 0;
      }
    }
    return n;
  }
  Node& node() { return node_; }

 private:
  Node node_;
  bool started_ = false;
};

// Whether `text` is whole lines, each one of those of `known` and none twice: a files.bbs that
// is part way through its tidying, neither torn nor with an entry doubled.
bool wholeLinesOf(const std::string& text, const std::string& known) {
  if (!text.empty() && text.back() != '\n') return false;
  std::vector<std::string> lines = splitLines(text), allowed = splitLines(known);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::find(allowed.begin(), allowed.end(), lines[i]) == allowed.end() ||
        std::find(lines.begin() + static_cast<long>(i) + 1, lines.end(), lines[i]) != lines.end()) {
      return false;
    }
  }
  return true;
}

TEST(FilelistFaultTest, EveryFailingCallLeavesWholeFilesAndAFailedRunEndsNonZero) {
  std::map<std::string, long> counts;
  std::map<std::string, std::string> done;
  {
    FilelistNode probe;
    std::string countFile = probe.node().path("counts");
    ASSERT_EQ(0, probe.run("", countFile).exitCode);
    counts = readFaultCounts(countFile);
    done = probe.written();
  }
  int points = 0, nonZeroExits = 0;
  for (const std::string& fault : faultPoints(counts, {"ENOSPC", "EIO", "kill"})) {
    FilelistNode node;
    const int code = node.run(fault).exitCode;
    nonZeroExits += code != 0;
    const std::map<std::string, std::string> after = node.written(),
                                             before = FilelistNode::originals();
    for (const auto& [file, content] : after) {
      if (code == 0) {
        EXPECT_EQ(done[file], content) << fault << " ended with 0: " << file;
      } else if (file == "list.txt" || file == "dirs.txt") {
        EXPECT_TRUE(content == before.at(file) || content == done[file])
            << fault << ": " << file << " holds\n"
            << content;
      } else {
        EXPECT_TRUE(wholeLinesOf(content, before.at(file) + done[file]))
            << fault << ": " << file << " holds\n"
            << content;
      }
    }
    RunResult clean = node.run("");
    EXPECT_EQ(0, clean.exitCode) << fault;
    EXPECT_EQ(done, node.written()) << fault;
    if (fault.find(":kill") == std::string::npos) {
      EXPECT_EQ(0, node.temporaries()) << fault;
    }
    ++points;
  }
  std::printf("filelist fault points %d (faulty runs ending non-zero: %d)\n", points, nonZeroExits);
}

}  // namespace
}  // namespace movra_test
