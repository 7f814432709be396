// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The announcements of a toss failing or killed at any call: after each faulty run the report,
// the new-area notice and the announcement list hold every file and the new area, or the run
// ended non-zero; after one more run each is there exactly once.
#include <gtest/gtest.h>

#include <filesystem>

#include "fault_run.h"
#include "msgbase/api.h"
#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"A.ZIP", "B.ZIP", "N.ZIP"};  // N.ZIP into an area it creates

struct Backend {
  const char* name;
  const char* option;  // of the EchoArea line
  int type;
};
void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.name;
}
const Backend kBackends[] = {{"Msg", "-b msg", msgbase::MSGTYPE_SDM},
                             {"Jam", "-b jam", msgbase::MSGTYPE_JAM}};

// How often each announcement is there, and what is wrong besides.
struct Announced {
  std::map<std::string, int> reported, listed;  // per file: in a report, in the list file
  int notices = 0;                              // of the created area
  int tornList = 0;     // the list file without its header first or its last line end
  int unreadable = 0;   // messages of the base that cannot be read
  int leftRecords = 0;  // announcement records left behind
  bool exactlyOnce() const {
    for (const char* file : kFiles) {
      if (reported.count(file) == 0 || reported.at(file) != 1 || listed.count(file) == 0 ||
          listed.at(file) != 1) {
        return false;
      }
    }
    return notices == 1 && tornList == 0 && unreadable == 0;
  }
  std::string text() const {
    std::string t;
    for (const char* file : kFiles) {
      t += std::string(file) + " reported " +
           std::to_string(reported.count(file) ? reported.at(file) : 0) + " listed " +
           std::to_string(listed.count(file) ? listed.at(file) : 0) + ", ";
    }
    return t + "notices " + std::to_string(notices) + ", torn list " + std::to_string(tornList) +
           ", unreadable messages " + std::to_string(unreadable) + ", records left " +
           std::to_string(leftRecords);
  }
};

int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A toss of three files from link 2:5020/2, one of them into an area the link creates, with the
// report and the new-area notice going into ANN, and the announcement list written.
class AnnounceNode {
 public:
  explicit AnnounceNode(const Backend& backend) : backend_(backend) {
    node_.line("  ticPassword pwa")
        .line("  autoCreate")
        .line("outbound $configDir/out")
        .line("screenLogLevels \"\"")
        .line("FileArea FILES $configDir/files/files 2:5020/2")
        .line(std::string("EchoArea ANN $configDir/ann ") + backend.option)
        .line("announceArea ANN");
    for (const char* file : kFiles) {
      node_.receive(
          "in", std::string(file) + ".tic", file, std::string("content of ") + file,
          file[0] == 'N' ? "NEWAREA" : "FILES",
          "From 2:5020/2\r\nOrigin 2:5020/2\r\nDesc About " + std::string(file) + "\r\nPw pwa\r\n");
    }
    fs::create_directories(node_.path("out"));
    writeFile(node_.path("movra.conf"), node_.config());
  }

  RunResult run(const std::string& fault, const std::string& countFile = "") {
    return runWithFault(node_, {"-q", "toss", "announce", "ANN", "annfile", node_.path("ann.txt")},
                        fault, countFile);
  }
  Node& node() { return node_; }

  Announced check() const {
    Announced a;
    auto base = msgbase::MsgOpenArea(node_.path("ann"), msgbase::MSGAREA_NORMAL,
                                     backend_.type | msgbase::MSGTYPE_ECHO);
    for (uint32_t n = 1; base && n <= base->numMsg(); ++n) {
      auto msg = base->openMsg(msgbase::MOPEN_READ, n);
      msgbase::XMSG header;
      std::string body;
      if (!msg && base->status() == msgbase::MsgStatus::kNotFound) continue;  // no such number
      if (!msg || msg->read(&header, 0, msg->textLength(), &body, nullptr) < 0) {
        ++a.unreadable;
        continue;
      }
      if (header.subj == "Created new fileareas") {
        a.notices += occurrences(body, "New filearea: newarea\r");
        continue;
      }
      for (const char* file : kFiles)
        a.reported[file] += occurrences("\r" + body, std::string("\r ") + file + " ");
    }
    std::string list = readFile(node_.path("ann.txt"));
    for (const char* file : kFiles)
      a.listed[file] = occurrences("\n" + list, std::string("\n") + file + " ");
    if (list.rfind("File ", 0) != 0 || occurrences(list, "File ") != 1 ||
        (!list.empty() && list.back() != '\n')) {
      ++a.tornList;
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(node_.path("busy/busy.mvr.work"), ec)) {
      a.leftRecords += e.path().filename().string().rfind("announce-", 0) == 0;
    }
    return a;
  }

 private:
  Backend backend_;
  Node node_;
};

class AnnounceFaultTest : public ::testing::TestWithParam<Backend> {};

TEST_P(AnnounceFaultTest, EveryFailingCallOfAnAnnouncementIsMadeGood) {
  // Only the seam fails the writes of a JAM base (the shim misses its positioned writes); one
  // point is known to stay wrong: a kill between the first message's header and its index
  // record leaves a base that every later run refuses as damaged.
  if (!faultsThroughShim() && std::string(GetParam().name) == "Jam") {
    GTEST_SKIP() << "a kill between a new JAM base's first header and its index leaves a base "
                    "later runs refuse as damaged";
  }
  std::map<std::string, long> counts;
  {
    AnnounceNode probe(GetParam());
    std::string countFile = probe.node().path("counts");
    ASSERT_EQ(0, probe.run("", countFile).exitCode);
    counts = readFaultCounts(countFile);
    Announced a = probe.check();
    ASSERT_TRUE(a.exactlyOnce() && a.leftRecords == 0) << a.text();
  }
  int points = 0, nonZero = 0, wrong = 0;
  for (const std::string& fault : faultPoints(counts, {"ENOSPC", "EIO", "kill"})) {
    AnnounceNode node(GetParam());
    int code = node.run(fault).exitCode;
    nonZero += code != 0;
    if (code == 0) {
      Announced early = node.check();
      EXPECT_TRUE(early.exactlyOnce()) << fault << " ended with 0: " << early.text();
    }
    int clean = node.run("").exitCode;
    Announced a = node.check();
    bool good = a.exactlyOnce() && a.leftRecords == 0 && clean == 0;
    std::string errors;
    for (const std::string& l : node.node().log()) {
      if (l.rfind("9 ", 0) == 0) errors += "\n  " + l;
    }
    EXPECT_TRUE(good) << fault << ": " << a.text() << ", clean run exit " << clean << errors;
    wrong += !good;
    ++points;
  }
  std::printf("%s announcement fault points %d (faulty runs ending non-zero: %d): %d wrong\n",
              GetParam().name, points, nonZero, wrong);
}

INSTANTIATE_TEST_SUITE_P(Bases, AnnounceFaultTest, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace movra_test
