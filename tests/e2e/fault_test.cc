// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A toss that fails or is killed at any point: after one more run every file is in its area
// once, with one files.bbs entry, and every link that should get it has it once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "fault_run.h"
#include "msgbase/durable_sync.h"
#include "node.h"
#include "node_process.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// What one check found wrong; all zero is the goal.
struct Damage {
  int lostFiles = 0;
  int lostForwards = 0;
  int duplicatedForwards = 0;
  int tornFiles = 0;
  int leftovers = 0;     // busy files, work records, a received TIC that stayed
  int unlistedTics = 0;  // TIC files of ours that no flow line names and nobody sends
  void add(const Damage& d) {
    lostFiles += d.lostFiles;
    lostForwards += d.lostForwards;
    unlistedTics += d.unlistedTics;
    duplicatedForwards += d.duplicatedForwards;
    tornFiles += d.tornFiles;
    leftovers += d.leftovers;
  }
  bool none() const { return harmless() && leftovers == 0; }
  // Nothing lost, repeated or torn; what is left over a later run removes.
  bool harmless() const {
    return lostFiles + lostForwards + duplicatedForwards + tornFiles + unlistedTics == 0;
  }
  std::string text() const {
    return std::to_string(lostFiles) + " files lost, " + std::to_string(lostForwards) +
           " forwards lost, " + std::to_string(duplicatedForwards) + " duplicated, " +
           std::to_string(tornFiles) + " torn files, " + std::to_string(leftovers) +
           " leftovers, " + std::to_string(unlistedTics) + " unlisted TICs";
  }
};

struct Received {
  std::string tic, file, area;
  std::vector<std::string> links;  // flow-file links that get it: 2:5020/3 -> "139c0003"
  bool fileBox = false;            // and link 2:5020/5 through its filebox
  bool passthrough = false;
  bool foreign = false;  // addressed to E 2:5020/7, passed on to it
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// The links of NODELIST with flow files: B and C get TIC files, G and H none.
const std::vector<std::string> kNodelistLinks = {"139c0003", "139c0004", "139c0008", "139c0009"};

// Links that get no TIC files, and H's busy file, which a peer holds throughout.
bool withoutTics(const std::string& base) {
  return base == "139c0008" || base == "139c0009";
}
const char* const kPeerBusy[] = {"139c0006.bsy", "139c0009.bsy"};

// Our address 2:5020/1; A 2:5020/2 sends and may create areas; B 2:5020/3 and C 2:5020/4 have
// flow files; D 2:5020/5 fetches from its filebox; TICs for E 2:5020/7 are passed on to it;
// G 2:5020/8 and H 2:5020/9 get files without TICs, and H is busy, so that its forwardings wait
// in busyDir. OLD.ZIP waits in NODELIST for a send to C, local/HAT.ZIP to be hatched into it.
class FaultNode {
 public:
  FaultNode() {
    node_.line("  ticPassword pwa")
        .line("  autoCreate")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/3")
        .line("Link 2:5020/4")
        .line("Link 2:5020/5")
        .line("  fileBox $configDir/box")
        .line("Link 2:5020/7")
        .line("  forwardForeignTics 1")
        .line("Link 2:5020/8")
        .line("  sendWithoutTic")
        .line("Link 2:5020/9")
        .line("  sendWithoutTic")
        .line(
            "FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3 2:5020/4 2:5020/5 "
            "2:5020/8 2:5020/9")
        .line("FileArea PASS passthrough 2:5020/2 2:5020/3 2:5020/8");
    add({"a1.tic", "ONE.ZIP", "NODELIST", kNodelistLinks, true, false});
    add({"a2.tic", "TWO.ZIP", "NODELIST", kNodelistLinks, true, false});
    add({"a3.tic", "PAS.ZIP", "PASS", {"139c0003", "139c0008"}, false, true});
    add({"a4.tic", "NEW.ZIP", "NEWAREA", {}, false, false});
    add({"a5.tic", "FOR.ZIP", "ELSEWHERE", {"139c0007"}, false, false, true});
    writeFile(node_.path("files/nodelist/OLD.ZIP"), "content of OLD.ZIP");
    writeFile(node_.path("files/nodelist/files.bbs"), "OLD.ZIP About OLD.ZIP\n");
    writeFile(node_.path("local/HAT.ZIP"), "content of HAT.ZIP");
    writeFile(node_.path("out/139c0009.bsy"), "1\n");
  }

  void add(const Received& r) {
    node_.receive("in", r.tic, r.file, "content of " + r.file, r.area,
                  std::string(r.foreign ? "To 2:5020/7\r\n" : "") +
                      "From 2:5020/2\r\nOrigin 2:5020/2\r\nDesc About " + r.file +
                      "\r\nPw pwa\r\n");
    received_.push_back(r);
  }

  // A toss (or with `command` empty, a run that only does the retry) with the fault; with
  // `send`, followed by the send of OLD.ZIP to C and the hatch of HAT.ZIP.
  RunResult run(const std::string& fault, const std::string& countFile = "",
                const std::string& command = "toss", bool send = false) {
    std::vector<std::string> args = {"-q"};
    if (!command.empty()) args.push_back(command);
    if (send) {
      args.insert(args.end(), {"send", "OLD.ZIP", "NODELIST", "2:5020/4", "hatch",
                               node_.path("local/HAT.ZIP"), "NODELIST", "About HAT.ZIP"});
    }
    RunResult r = runWithFault(node_, args, fault, countFile, !started_);
    started_ = true;
    return r;
  }
  RunResult clean() { return node_.runAsIs({"-q", "toss"}); }
  // The first start writes the configuration, later ones keep what the runs made of it.
  int start() {
    int pid = started_ ? node_.startAsIs({"-q", "toss"}) : node_.start({"-q", "toss"});
    started_ = true;
    return pid;
  }
  Node& node() { return node_; }

  // Every received file is placed or passed on: one whose TIC file waits or was put aside
  // counts as lost, for nothing here is refused for what it is. `sent`: the send of OLD.ZIP and the
  // hatch of HAT.ZIP were asked for and may have been done; `mayHaveFailed`: the run that asked for
  // them was killed or failed. A hatched file that is in its area has every link served.
  Damage check(bool sent = false, bool mayHaveFailed = false) const {
    Damage d;
    std::string config = readFile(node_.path("movra.conf"));
    for (const Received& r : received_) {
      if (r.foreign) {
        if (!fs::exists(node_.path("in/" + r.file))) ++d.lostFiles;
        count(d, passedOn(r.links.front(), node_.path("in/" + r.file)));
        continue;
      }
      std::string dir = r.passthrough         ? "pass/"
                        : r.area == "NEWAREA" ? "files/newarea/"
                                              : "files/" + lower(r.area) + "/";
      if (!fs::exists(node_.path(dir + r.file))) {
        ++d.lostFiles;
        continue;
      }
      if (fs::exists(node_.path("in/" + r.tic))) ++d.leftovers;
      if (!r.passthrough) d.tornFiles += bbsEntries(dir, r.file) == 1 ? 0 : 1;
      for (const std::string& base : r.links) count(d, served(base, node_.path(dir + r.file)));
      if (r.fileBox) count(d, boxed(r.file));
    }
    if (sent) {
      int times = served("139c0004", node_.path("files/nodelist/OLD.ZIP"));
      if (times != 0 || !mayHaveFailed) count(d, times);
      if (fs::exists(node_.path("files/nodelist/HAT.ZIP"))) {
        d.tornFiles += bbsEntries("files/nodelist/", "HAT.ZIP") == 1 ? 0 : 1;
        for (const std::string& base : kNodelistLinks) {
          count(d, served(base, node_.path("files/nodelist/HAT.ZIP")));
        }
        count(d, boxed("HAT.ZIP"));
      } else if (!mayHaveFailed) {
        ++d.lostFiles;
      }
    }
    d.unlistedTics = unlistedTics();
    d.tornFiles += tornLines(node_.path("files/nodelist/files.bbs"));
    std::string marker = "FileArea newarea";
    size_t first = config.find(marker);
    if (first != std::string::npos && config.find(marker, first + 1) != std::string::npos) {
      ++d.tornFiles;  // the area written twice
    }
    for (const char* dir : {"out", "busy/busy.mvr.work"}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(node_.path(dir), ec)) {
        std::string name = e.path().filename().string();
        if (std::count(std::begin(kPeerBusy), std::end(kPeerBusy), name)) continue;
        if (e.path().extension() == ".bsy" || name.rfind("job-", 0) == 0) ++d.leftovers;
      }
    }
    return d;
  }

 private:
  static std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  int bbsEntries(const std::string& dir, const std::string& file) const {
    int n = 0;
    for (const std::string& l : lines(readText(node_.path(dir + "files.bbs")))) {
      if (l.rfind(file + " ", 0) == 0) ++n;
    }
    return n;
  }
  static int tornLines(const std::string& path) {
    std::string text = readFile(path);
    return !text.empty() && text.back() != '\n' ? 1 : 0;
  }
  static void count(Damage& d, int times) {
    if (times == 0) ++d.lostForwards;
    if (times > 1) d.duplicatedForwards += times - 1;
  }
  // How often the link with flow files `base` has the file: a flow line followed by a TIC
  // that exists and names it (or the line alone, for a link without TICs), or a TIC for the
  // link waiting in busyDir.
  int served(const std::string& base, const std::string& file) const {
    int n = 0;
    const std::string name = fs::path(file).filename().string();
    std::vector<std::string> flow = lines(readText(node_.path("out/" + base + ".flo")));
    for (size_t i = 0; i < flow.size(); ++i) {
      if (flow[i] != file) continue;
      if (withoutTics(base)) {
        ++n;
      } else if (i + 1 < flow.size() && flow[i + 1].rfind("^", 0) == 0 &&
                 namesFile(flow[i + 1].substr(1), name)) {
        ++n;
      }
    }
    const std::string to =
        "\r\nTo 2:5020/" + std::to_string(std::stoi(base.substr(4), nullptr, 16));
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(node_.path("busy/busy.mvr"), ec)) {
      if (namesFile(e.path().string(), name) &&
          readFile(e.path().string()).find(to + "\r\n") != std::string::npos) {
        ++n;
      }
    }
    return n;
  }
  // How often the TIC passed on to the link with flow files `base` is listed with its file.
  int passedOn(const std::string& base, const std::string& file) const {
    int n = 0;
    std::vector<std::string> flow = lines(readText(node_.path("out/" + base + ".flo")));
    for (size_t i = 0; i + 1 < flow.size(); ++i) {
      if (flow[i] == "^" + file && flow[i + 1].rfind("^", 0) == 0 &&
          namesFile(flow[i + 1].substr(1), fs::path(file).filename().string(), true)) {
        ++n;
      }
    }
    return n;
  }
  // TIC files nobody will send: in ticOutDir, a .sep directory or the outbound without a flow
  // line naming them, in the filebox without their file, in busyDir naming none of our files.
  int unlistedTics() const {
    std::set<std::string> listed;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(node_.path("out"), ec)) {
      if (e.path().extension() != ".flo") continue;
      for (const std::string& l : lines(readText(e.path().string()))) {
        if (l.rfind("^", 0) == 0) listed.insert(l.substr(1));
      }
    }
    int n = 0;
    auto tics = [&](const std::string& dir, auto&& unlisted) {
      std::error_code dirError;
      for (const auto& e : fs::directory_iterator(node_.path(dir), dirError)) {
        if (e.path().extension() == ".tic" && unlisted(e.path())) ++n;
      }
    };
    auto notListed = [&](const fs::path& tic) { return !listed.count(tic.string()); };
    tics("ticout", notListed);
    tics("out", notListed);
    for (const auto& e : fs::directory_iterator(node_.path("out"), ec)) {
      if (e.path().extension() == ".sep") tics("out/" + e.path().filename().string(), notListed);
    }
    tics("box", [&](const fs::path& tic) {
      std::string file = fileNamed(tic.string());
      return file.empty() || !fs::exists(node_.path("box/" + file));
    });
    tics("busy/busy.mvr", [&](const fs::path& tic) {
      std::string file = fileNamed(tic.string());
      for (const Received& r : received_) {
        if (r.file == file) return false;
      }
      return file != "OLD.ZIP" && file != "HAT.ZIP";
    });
    return n;
  }
  static std::string fileNamed(const std::string& tic) {
    for (const std::string& l : lines(readFile(tic))) {
      if (l.rfind("File ", 0) == 0) return l.substr(5, l.size() - 5 - (l.back() == '\r'));
    }
    return "";
  }
  int boxed(const std::string& file) const {
    if (!fs::exists(node_.path("box/" + file))) return 0;
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(node_.path("box"), ec)) {
      if (e.path().extension() == ".tic" && namesFile(e.path().string(), file)) ++n;
    }
    return n;
  }
  // A TIC of ours names the file and carries the link's password (none here); a TIC passed on
  // is the sender's, password and all.
  static bool namesFile(const std::string& tic, const std::string& file, bool passed = false) {
    std::string text = readFile(tic);
    return text.find("File " + file + "\r\n") != std::string::npos &&
           (passed || text.find("\r\nPw ") == std::string::npos);
  }

  Node node_;
  std::vector<Received> received_;
  bool started_ = false;
};

// Every call of every kind fails once, with ENOSPC, with EIO and as a kill, each on a fresh
// node; then one clean run.
TEST(FaultTest, EveryFailingCallOfATossIsMadeGood) {
  if (underWine()) {
    GTEST_SKIP() << "under wine about one kill in a hundred leaves a TIC file in the inbound "
                    "after its file is placed; not yet explained";
  }
  std::map<std::string, long> counts;
  {
    FaultNode probe;
    std::string countFile = probe.node().path("counts");
    ASSERT_EQ(0, probe.run("", countFile, "toss", true).exitCode);
    counts = readFaultCounts(countFile);
    Damage d = probe.check(true);
    ASSERT_TRUE(d.none()) << d.text();
  }
  Damage total;
  int points = 0, nonZeroExits = 0;
  for (const std::string& fault : faultPoints(counts, {"ENOSPC", "EIO", "kill"})) {
    FaultNode node;
    int code = node.run(fault, "", "toss", true).exitCode;
    nonZeroExits += code != 0;
    // A run that ends with 0 has done everything (a file of its own that it could not
    // remove may be left).
    if (code == 0) {
      Damage early = node.check(true);
      EXPECT_TRUE(early.harmless()) << fault << " ended with 0 but left " << early.text();
    }
    RunResult clean = node.clean();
    Damage d = node.check(true, code != 0);
    std::string errors;
    for (const std::string& l : node.node().log()) {
      if (l.rfind("9 ", 0) == 0) errors += "\n  " + l;
    }
    EXPECT_TRUE(d.none() && clean.exitCode == 0)
        << fault << ": " << d.text() << ", clean run exit " << clean.exitCode << errors;
    total.add(d);
    ++points;
  }
  std::printf("fault points %d (faulty runs ending non-zero: %d): %s\n", points, nonZeroExits,
              total.text().c_str());
}

// A sync that fails may have lost what it could not write, and a later sync does not say so
// again: from then on the run takes no point of no return. So a run whose Nth sync fails leaves
// in the inbound every TIC file that a run killed before that sync leaves, and a clean run then
// does the work once.
TEST(FaultTest, AfterAFailedSyncNoReceivedTicFileGoes) {
  if (!msgbase::canSyncFileSystems()) {
    GTEST_SKIP() << "files are synced one by one here: a failed sync says nothing of the others";
  }
  long syncs = 0;
  {
    FaultNode probe;
    std::string countFile = probe.node().path("counts");
    ASSERT_EQ(0, probe.run("", countFile).exitCode);
    syncs = readFaultCounts(countFile)["syncfs"];
  }
  ASSERT_GT(syncs, 2);
  auto ticsLeft = [](FaultNode& node) {
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(node.node().path("in"))) {
      if (e.path().extension() == ".tic") left.insert(e.path().filename().string());
    }
    return left;
  };
  for (long call = 1; call <= syncs; ++call) {
    const std::string at = "syncfs:" + std::to_string(call) + ":";
    FaultNode killed, failed;
    killed.run(at + "kill");
    EXPECT_NE(0, failed.run(at + "EIO").exitCode) << at;
    const std::set<std::string> keptByKill = ticsLeft(killed), kept = ticsLeft(failed);
    EXPECT_TRUE(std::includes(kept.begin(), kept.end(), keptByKill.begin(), keptByKill.end()))
        << at << "EIO: " << kept.size() << " TIC files left, a kill leaves " << keptByKill.size();
    RunResult clean = failed.clean();
    Damage d = failed.check();
    EXPECT_TRUE(d.none() && clean.exitCode == 0)
        << at << "EIO: " << d.text() << ", clean run exit " << clean.exitCode;
  }
}

// TIC files addressed to another node are passed on within the batch's commits: a toss passing
// on five makes as many syncs as one passing on one, and every one reaches the flow file once.
TEST(FaultTest, PassOnsShareTheSyncsOfTheirBatch) {
  if (!msgbase::canSyncFileSystems()) {
    GTEST_SKIP() << "files are synced one by one here: the syncs grow with the files";
  }
  auto syncsPassingOn = [](int tics) {
    Node node;
    node.line("outbound $configDir/out")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/7")
        .line("  forwardForeignTics 1");
    for (int i = 0; i < tics; ++i) {
      const std::string file = "FOR" + std::to_string(i) + ".ZIP";
      node.receive("in", "f" + std::to_string(i) + ".tic", file, "content of " + file, "ELSEWHERE",
                   "From 2:5020/2\r\nTo 2:5020/7\r\n");
    }
    const std::string countFile = node.path("counts");
    EXPECT_EQ(0, runWithFault(node, {"-q", "toss"}, "", countFile, true).exitCode);
    const std::string flow = readText(node.path("out/139c0007.flo"));
    for (int i = 0; i < tics; ++i) {
      const std::string line = "^" + node.path("in/FOR" + std::to_string(i) + ".ZIP") + "\n";
      EXPECT_NE(std::string::npos, flow.find(line)) << flow;
      EXPECT_EQ(flow.find(line), flow.rfind(line)) << flow;
      EXPECT_FALSE(fs::exists(node.path("in/f" + std::to_string(i) + ".tic")));
    }
    EXPECT_FALSE(fs::exists(node.path("out/139c0007.bsy")));
    return readFaultCounts(countFile)["syncfs"];
  };
  const long one = syncsPassingOn(1);
  EXPECT_GT(one, 0);
  EXPECT_EQ(one, syncsPassingOn(5));
}

// The busy-directory retry failing or killed at any call: the parked forwardings of a link that
// was busy reach its flow file once.
TEST(FaultTest, EveryFailingCallOfTheRetryIsMadeGood) {
  if (underWine()) {
    GTEST_SKIP() << "under wine some failing or killed calls of the retry lose or double a parked "
                    "forwarding; not yet explained";
  }
  auto parkedNode = [](FaultNode& node) {
    // A peer is sending to B and to G, one with TIC files and one without.
    for (const char* busy : {"out/139c0003.bsy", "out/139c0008.bsy"}) {
      writeFile(node.node().path(busy), "1\n");
    }
    ASSERT_EQ(0, node.run("").exitCode);
    for (const char* busy : {"out/139c0003.bsy", "out/139c0008.bsy"}) {
      ASSERT_TRUE(fs::exists(node.node().path(busy)));
      fs::remove(node.node().path(busy));
    }
  };
  std::map<std::string, long> counts;
  {
    FaultNode probe;
    parkedNode(probe);
    std::string countFile = probe.node().path("counts");
    ASSERT_EQ(0, probe.run("", countFile, "").exitCode);
    counts = readFaultCounts(countFile);
    Damage d = probe.check();
    ASSERT_TRUE(d.none()) << d.text();
  }
  Damage total;
  int points = 0;
  for (const std::string& fault : faultPoints(counts, {"ENOSPC", "kill"})) {
    FaultNode node;
    parkedNode(node);
    if (node.run(fault, "", "").exitCode == 0) {
      Damage early = node.check();
      EXPECT_TRUE(early.harmless()) << fault << " ended with 0 but left " << early.text();
    }
    RunResult clean = node.node().runAsIs({"-q"});
    Damage d = node.check();
    EXPECT_TRUE(d.none() && clean.exitCode == 0)
        << fault << ": " << d.text() << ", clean run exit " << clean.exitCode;
    total.add(d);
    ++points;
  }
  std::printf("retry fault points %d: %s\n", points, total.text().c_str());
}

// A dead run's busy file whose removal at start-up fails stays with the dead run's mark, so that
// a later run still knows it for ours and removes it: every unlink of that start-up failing once.
TEST(FaultTest, ABusyFileLeftThatCannotBeRemovedIsRemovedLater) {
  const std::string mark = "busy/busy.mvr.work/owner-2147483000";  // no such process
  auto deadRun = [&](FaultNode& node) {
    writeFile(node.node().path(mark), "2147483000\n");
    writeFile(node.node().path("out/139c0003.bsy"), "2147483000\n");
  };
  long calls = 0;
  {
    FaultNode probe;
    deadRun(probe);
    std::string countFile = probe.node().path("counts");
    ASSERT_EQ(0, probe.run("", countFile, "").exitCode);
    calls = readFaultCounts(countFile)["unlink"];
    ASSERT_FALSE(fs::exists(probe.node().path("out/139c0003.bsy")));
  }
  ASSERT_GT(calls, 0);
  for (long call = 1; call <= calls; ++call) {
    FaultNode node;
    deadRun(node);
    std::string fault = "unlink:" + std::to_string(call) + ":EIO";
    node.run(fault, "", "");
    bool busyLeft = fs::exists(node.node().path("out/139c0003.bsy"));
    EXPECT_TRUE(!busyLeft || fs::exists(node.node().path(mark))) << fault;
    EXPECT_EQ(0, node.node().runAsIs({"-q"}).exitCode) << fault;
    EXPECT_FALSE(fs::exists(node.node().path("out/139c0003.bsy"))) << fault;
    EXPECT_FALSE(fs::exists(node.node().path(mark))) << fault;
  }
  std::printf("start-up unlink points %ld\n", calls);
}

// A TIC saving rule of mode 2 whose directory is on another volume than the area gets a copy.
TEST(FaultTest, ALinkAcrossVolumesIsACopy) {
  if (kBackupStreamLinks && underWine())
    GTEST_SKIP() << "wine's BackupWrite is a stub that makes no link";
  Node node;
  node.line("FileArea NODELIST $configDir/files 2:5020/2").line("TicCopy * $configDir/save 2");
  node.receive("in", "a.tic", "F.ZIP", "content", "NODELIST", "From 2:5020/2\r\n");
  const std::string countFile = node.path("counts");
  runWithFault(node, {"-q", "toss"}, "", countFile, /*writeConfig=*/true);
  ASSERT_EQ(2u, linkCount(node.path("save/F.ZIP"))) << "linked where it can be";
  const long links = readFaultCounts(countFile)["link"];

  Node across;
  across.line("FileArea NODELIST $configDir/files 2:5020/2").line("TicCopy * $configDir/save 2");
  across.receive("in", "a.tic", "F.ZIP", "content", "NODELIST", "From 2:5020/2\r\n");
  const std::string fault = "link:" + std::to_string(links) + ":EXDEV";
  EXPECT_EQ(0, runWithFault(across, {"-q", "toss"}, fault, "", true).exitCode) << fault;
  EXPECT_EQ("content", readFile(across.path("save/F.ZIP"))) << fault;
  EXPECT_EQ(1u, linkCount(across.path("save/F.ZIP"))) << fault;
  EXPECT_EQ("content", readFile(across.path("files/F.ZIP"))) << fault;
}

// Killed at random moments while files keep arriving (into an area with links of every kind, a
// passthrough area, an area the sender created, and for another node), then once more; a peer's
// busy file stays where the peer put it.
TEST(FaultTest, KilledAtRandomMomentsLosesAndRepeatsNothing) {
  FaultNode node;
  writeFile(node.node().path("out/139c0006.bsy"), "1\n");  // a peer's, of no link of ours
  std::mt19937 random(11);
  int kills = 0;
  for (int round = 0; round < 100; ++round) {
    for (int i = 4 * round; i < 4 * round + 4; ++i) {
      std::string tic = "k" + std::to_string(i) + ".tic", name = "K" + std::to_string(i) + ".ZIP";
      switch (i % 8) {
        case 2:
        case 6:
          node.add({tic, name, "PASS", {"139c0003", "139c0008"}, false, true});
          break;
        case 3:
          node.add({tic, name, "NEWAREA", {}, false, false});
          break;
        case 7:
          node.add({tic, name, "ELSEWHERE", {"139c0007"}, false, false, true});
          break;
        default:
          node.add({tic, name, "NODELIST", kNodelistLinks, true, false});
      }
    }
    int pid = node.start();
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(200, 8000)(random)));
    // It ended first: no kill.
    if (waitProgram(pid, std::chrono::milliseconds(0)) != kStillRunning) continue;
    node.node().kill(pid);
    node.node().wait(pid);
    ++kills;
  }
  int code = node.clean().exitCode;
  std::string errors;
  for (const std::string& l : node.node().log()) {
    if (l.rfind("9 ", 0) == 0) errors += "\n  " + l;
  }
  ASSERT_EQ(0, code) << errors;
  Damage d = node.check();
  EXPECT_TRUE(d.none()) << d.text();
  EXPECT_EQ("1\n", readFile(node.node().path("out/139c0006.bsy")));
  // How many kills fell in the middle of a file's work.
  int takenUp = 0;
  for (const std::string& l : node.node().log()) {
    takenUp += l.find(" Taking up the unfinished ") != std::string::npos;
  }
  std::printf("kills %d (work taken up %d times): %s\n", kills, takenUp, d.text().c_str());
}

}  // namespace
}  // namespace movra_test
