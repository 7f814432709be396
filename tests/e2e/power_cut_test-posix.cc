// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The power fails in the middle of a toss, a hatch or a robot scan: the node lies on an ext4 file
// system of the test's own, cut off at a chosen step of the run once the journal has committed
// (what the system had not written yet is lost, as in a power loss), mounted again, and one more
// toss or scan must leave every file placed, described, forwarded and announced once, every robot
// request applied and answered once, no file of ours holding a NUL byte and no message torn.
// The cases skip where no loop device can be had (not root, a container); their suites end in
// PowerCutTest. They are POSIX's only: the cut is an ext4 file system shut down on a loop device,
// which Windows has no counterpart of.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "fault_run.h"
#include "msgbase/api.h"
#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// A small ext4 file system: a sparse image in a temporary directory, mounted through a loop
// device, its journal committed every second (data=ordered, the default).
class LoopDisk {
 public:
  LoopDisk() : image_(dir_.file("disk.img")), root_(dir_.file("mnt")), options_("loop,commit=1") {
    if (geteuid() != 0) {
      unavailable_ = "mounting a file system needs root";
      return;
    }
    fs::create_directory(root_);
    if (!shell("truncate -s 64M '" + image_ + "'") || !shell("mkfs.ext4 -q -F '" + image_ + "'")) {
      unavailable_ = "cannot make an ext4 image (truncate, mkfs.ext4)";
    } else if (!mount()) {
      unavailable_ = "cannot mount an image through a loop device (mount -o " + options_ + ")";
    }
  }
  ~LoopDisk() {
    if (mounted_) shell("umount '" + root_ + "'");
  }
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  // Why there is no disk; empty when it is mounted.
  const std::string& unavailable() const { return unavailable_; }
  const std::string& root() const { return root_; }

  // Cuts the file system off as a power loss does: the journal is not flushed, data the system
  // has not written yet is lost.
  bool cut() const {
    const unsigned long kShutdown = _IOR('X', 125, uint32_t);  // EXT4_IOC_SHUTDOWN
    uint32_t noLogFlush = 0x2;                                 // EXT4_GOING_FLAGS_NOLOGFLUSH
    int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    bool done = fd >= 0 && ioctl(fd, kShutdown, &noLogFlush) == 0;
    if (fd >= 0) close(fd);
    return done;
  }
  // Unmounts and mounts again, as the system after a power loss: the journal is replayed.
  bool remount() {
    mounted_ = !shell("umount '" + root_ + "'");
    return !mounted_ && mount();
  }
  // Makes everything written so far durable.
  void sync() const {
    int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) syncfs(fd);
    if (fd >= 0) close(fd);
  }

 private:
  static bool shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  bool mount() {
    mounted_ = shell("mount -o " + options_ + " '" + image_ + "' '" + root_ + "'");
    return mounted_;
  }

  ScopedTempDir dir_;
  std::string image_, root_, options_;
  bool mounted_ = false;
  std::string unavailable_;
};

// How a run meant to be cut off ended.
struct Cut {
  bool reached = false;  // it came to the step asked for
  bool cutOff = false;   // and the file system was cut off there
  int steps = 0;         // file calls the run made before
  int exitCode = -1;     // of a run that ended before that step
};

// Starts movra with `args` on `node` (its configuration and received files made durable first,
// as on a node where they came long before), stopping it before each of its file calls until
// `reached` holds; there the power is cut (after a pause in which the journal commits), the run
// killed and the disk mounted again.
Cut runAndCut(Node& node, LoopDisk& disk, const std::vector<std::string>& args,
              const std::function<bool()>& reached) {
  writeFile(node.path("movra.conf"), node.config());
  disk.sync();
  preloadShim("any:1:stop");
  int pid = node.startAsIs(args);
  unloadShim();
  Cut cut;
  if (pid <= 0) return cut;
  for (;; ++cut.steps) {
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid) return cut;
    if (!WIFSTOPPED(status)) {
      cut.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return cut;
    }
    if ((cut.reached = reached())) break;
    kill(pid, SIGCONT);
  }
  // The journal commits a second after a change, often enough later: 2 s was not always
  // enough here.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  cut.cutOff = disk.cut();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (!disk.remount()) ADD_FAILURE() << "cannot mount the disk again after the cut";
  return cut;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find_first_of("\r\n", start)) != std::string::npos;
       start = end + 1) {
    if (end > start) out.push_back(text.substr(start, end - start));
  }
  return out;
}

int linesStartingWith(const std::string& text, const std::string& start) {
  int n = 0;
  for (const std::string& l : linesOf(text)) n += l.rfind(start, 0) == 0;
  return n;
}

std::string crcOf(const std::string& content) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lX",
                crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
  return text;
}

// Our address 2:5020/1; A 2:5020/2 sends files into FILES, which B 2:5020/3 and C 2:5020/4 get
// with TIC files through their flow files; new files are reported in ANNOUNCE (*.MSG) and
// listed in an announcement file. The robot answers A and B in ROBOT; anyone may link OPEN.
class PowerCutTest : public ::testing::Test {
 public:
  void SetUp() override {
    if (!disk_.unavailable().empty()) {
      GTEST_SKIP() << "No power-cut test without an ext4 loop device: " << disk_.unavailable();
    }
    node_.emplace(disk_.root());
    node_->line("  ticPassword pwa")
        .line("  robotPassword ra")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/3")
        .line("  robotPassword rb")
        .line("Link 2:5020/4")
        .line("EchoArea ANNOUNCE $configDir/msg/announce -b " + reportBase_)
        .line("NetmailArea ROBOT $configDir/msg/robot -b msg")
        .line("robotArea ROBOT")
        .line("publicGroups PUB")
        .line("FileArea FILES $configDir/files/files 2:5020/2 2:5020/3 2:5020/4")
        .line("FileArea OPEN $configDir/files/open -g PUB");
    msgbase::MsgOpenApi({0, 2});
  }

  Node& node() { return *node_; }

  // Runs movra with `args` and cuts the power once `reached` holds; where that cannot be done the
  // test fails or skips.
  void cutAt(const std::vector<std::string>& args, const std::function<bool()>& reached) {
    Cut c = runAndCut(*node_, disk_, args, reached);
    if (!c.reached) {
      ADD_FAILURE() << "the run ended " << c.exitCode << " after " << c.steps
                    << " calls, before the step";
    } else if (!c.cutOff) {
      GTEST_SKIP() << "No power-cut test: the file system cannot be shut down (EXT4_IOC_SHUTDOWN)";
    }
  }
  std::string areaFile(const std::string& file) const { return node_->path("files/files/" + file); }
  std::vector<std::string> announced() const {
    return {"-q", "announce", "ANNOUNCE", "annfile", node_->path("ann.txt")};
  }
  std::vector<std::string> toss() const {
    std::vector<std::string> args = announced();
    args.insert(args.begin() + 1, "toss");
    return args;
  }

  // A file from A, as received; `files_` lists what must be tossed.
  void receive(const std::string& tic, const std::string& file) {
    node_->receive("in", tic, file, "content of " + file, "FILES",
                   "From 2:5020/2\r\nOrigin 2:5020/2\r\nDesc About " + file + "\r\nPw pwa\r\n");
    files_.push_back(file);
  }
  int ticsInInbound() const { return count("in", ".tic"); }
  int workRecords() const { return count("busy/busy.mvr.work", "", "job-"); }
  int count(const std::string& dir, const std::string& extension,
            const std::string& prefix = "") const {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(node_->path(dir), ec)) {
      std::string name = e.path().filename().string();
      n += e.path().extension() == extension && name.rfind(prefix, 0) == 0;
    }
    return n;
  }

  // How often the link with the flow file `base` gets `file`: its line, then a TIC file that
  // names it with its size and CRC.
  int forwards(const std::string& base, const std::string& file) const {
    std::vector<std::string> flow = linesOf(readFile(node_->path("out/" + base + ".flo")));
    const std::string content = readFile(areaFile(file));
    int n = 0;
    for (size_t i = 0; i + 1 < flow.size(); ++i) {
      if (flow[i] != areaFile(file) || flow[i + 1].rfind("^", 0) != 0) continue;
      std::string tic = readFile(flow[i + 1].substr(1));
      n += tic.find("\r\nFile " + file + "\r\n") != std::string::npos &&
           tic.find("\r\nSize " + std::to_string(content.size()) + "\r\n") != std::string::npos &&
           tic.find("\r\nCrc " + crcOf(content) + "\r\n") != std::string::npos;
    }
    return n;
  }
  int forwardsOfAll() const {
    int n = 0;
    for (const std::string& f : files_) n += forwards("139c0003", f) + forwards("139c0004", f);
    return n;
  }

  struct Message {
    msgbase::XMSG header;
    std::string text;  // subject and body
  };
  // Every message in the base `dir` (*.MSG, or JAM with `jam`).
  std::vector<Message> messages(const std::string& dir, bool jam = false) const {
    std::vector<Message> found;
    auto area = msgbase::MsgOpenArea(node_->path(dir), msgbase::MSGAREA_NORMAL,
                                     jam ? msgbase::MSGTYPE_JAM : msgbase::MSGTYPE_SDM);
    if (!area) return found;
    for (uint32_t n = 1; n <= area->numMsg(); ++n) {
      auto message = area->openMsg(msgbase::MOPEN_READ, n);
      if (!message) continue;
      Message m;
      std::string body, control;
      message->read(&m.header, 0, message->textLength(), &body, &control);
      m.text = m.header.subj + "\r" + body;
      found.push_back(m);
    }
    return found;
  }

  // Files of ours holding a NUL byte, the log among them (message bases are binary).
  std::vector<std::string> filesWithNul() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(node_->path(""), ec)) {
      std::string relative = fs::relative(e.path(), node_->path("")).string();
      if (!e.is_regular_file() || relative.rfind("msg/", 0) == 0) {
        continue;
      }
      if (readFile(e.path()).find('\0') != std::string::npos) found.push_back(relative);
    }
    return found;
  }

  // One more run after the cut: its exit code is 0, or 71 with the failure logged.
  void recover(const std::vector<std::string>& args) {
    size_t before = node_->log().size();
    RunResult r = node_->runAsIs(args);
    std::vector<std::string> log = node_->log();
    std::string errors;
    for (size_t i = before; i < log.size(); ++i) {
      if (log[i].rfind("9 ", 0) == 0) errors += "\n  " + log[i];
    }
    EXPECT_TRUE(r.exitCode == 0 || (r.exitCode == 71 && !errors.empty()))
        << "the run after the cut ended " << r.exitCode << errors;
    EXPECT_EQ(std::vector<std::string>{}, filesWithNul());
    EXPECT_EQ(std::vector<std::string>{}, tornMessages());
  }

  // Messages of the *.MSG bases shorter than a message header: no reader can read them.
  std::vector<std::string> tornMessages() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const char* base : {"msg/announce", "msg/robot"}) {
      for (const auto& e : fs::directory_iterator(node_->path(base), ec)) {
        if (e.path().extension() == ".msg" && e.file_size() < 190) {
          found.push_back(base + ("/" + e.path().filename().string()));
        }
      }
    }
    return found;
  }

  // Every file received (or hatched) is in its area once with one files.bbs entry, forwarded to B
  // and C once each, listed in the announcement file once and reported once: what is not, as
  // "FILE: what COUNT". With `mayNotHaveBegun`, a file may instead have left no trace at all (a
  // hatch cut off before its work was durable is asked for again).
  std::vector<std::string> distributionDamage(bool mayNotHaveBegun = false) const {
    std::string bbs = readFile(node_->path("files/files/files.bbs"));
    std::string list = readFile(node_->path("ann.txt"));
    std::string report;
    for (const Message& m : messages("msg/announce", reportBase_ == "jam")) report += m.text;
    std::vector<std::string> damage;
    for (const std::string& f : files_) {
      std::vector<std::pair<const char*, int>> found = {
          {"placed", readFile(areaFile(f)) == "content of " + f},
          {"files.bbs", linesStartingWith(bbs, f + " ")},
          {"forwarded to B", forwards("139c0003", f)},
          {"forwarded to C", forwards("139c0004", f)},
          {"announcement file", linesStartingWith(list, f + " ")},
          {"report", linesStartingWith(report, " " + f + " ")}};
      bool noTrace = std::all_of(found.begin(), found.end(), [](auto& w) { return !w.second; });
      if (mayNotHaveBegun && noTrace) continue;
      for (const auto& [what, times] : found) {
        if (times != 1) damage.push_back(f + ": " + what + " " + std::to_string(times));
      }
    }
    return damage;
  }

  LoopDisk disk_;
  std::string reportBase_ = "msg";  // the type of ANNOUNCE's base
  std::optional<Node> node_;        // on the disk, so gone before it
  std::vector<std::string> files_;
};

class TossPowerCutTest;

// A toss of three files cut off at one of its steps (the case's name says which), on a new node
// or on one whose files.bbs, flow files and announcements already hold earlier files.
struct TossCut {
  const char* name;
  bool used;  // the node tossed two files before, durably
  // Whether the toss has come to the step, asked at each of its file calls.
  std::function<bool(TossPowerCutTest&)> reached;
  bool jamReport = false;  // the report goes into a JAM base
};

void PrintTo(const TossCut& cut, std::ostream* out) {
  *out << cut.name;
}

class TossPowerCutTest : public PowerCutTest, public ::testing::WithParamInterface<TossCut> {
 public:
  TossPowerCutTest() {
    if (GetParam().jamReport) reportBase_ = "jam";
  }
  // The JAM base of the report has grown since the node's earlier toss: a report is being posted.
  bool reportGrew() const { return reportBaseSize() > reportBaseSizeBefore_; }
  uintmax_t reportBaseSize() const {
    std::error_code ec;
    uintmax_t size = fs::file_size(node_->path("msg/announce.jhr"), ec);
    return ec ? 0 : size;
  }

  bool ticsRemoved(int n) const { return 3 - ticsInInbound() >= n; }
  // The files.bbs entries of the three new files.
  int newEntries() const {
    return linesStartingWith(readFile(node_->path("files/files/files.bbs")), "F");
  }
  // True once a work record is gone that was seen before.
  bool recordRemoved() {
    int now = workRecords();
    mostRecords_ = std::max(mostRecords_, now);
    return now < mostRecords_;
  }

 protected:
  uintmax_t reportBaseSizeBefore_ = 0;

 private:
  int mostRecords_ = 0;
};

TEST_P(TossPowerCutTest, EveryFileIsTossedOnce) {
  const TossCut& cut = GetParam();
  if (cut.used) {
    receive("o1.tic", "OLD1.ZIP");
    receive("o2.tic", "OLD2.ZIP");
    ASSERT_EQ(0, node().run(toss()).exitCode);
    disk_.sync();
    reportBaseSizeBefore_ = reportBaseSize();
  }
  receive("t1.tic", "F1.ZIP");
  receive("t2.tic", "F2.ZIP");
  receive("t3.tic", "F3.ZIP");
  cutAt(toss(), [&] { return cut.reached(*this); });
  if (HasFailure() || IsSkipped()) return;
  recover(toss());
  EXPECT_EQ(std::vector<std::string>{}, distributionDamage());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, TossPowerCutTest,
    ::testing::Values(TossCut{"AfterTheFirstTicIsRemoved", false,
                              [](TossPowerCutTest& t) { return t.ticsRemoved(1); }},
                      TossCut{"AfterTheSecondTicIsRemoved", false,
                              [](TossPowerCutTest& t) { return t.ticsRemoved(2); }},
                      TossCut{"AfterTheLastTicIsRemoved", false,
                              [](TossPowerCutTest& t) { return t.ticsRemoved(3); }},
                      TossCut{"MidForwarding", false,
                              [](TossPowerCutTest& t) { return t.forwardsOfAll() >= 3; }},
                      TossCut{"OnAUsedNodeAfterTheSecondTicIsRemoved", true,
                              [](TossPowerCutTest& t) { return t.ticsRemoved(2); }},
                      // Before the batch is durable: files.bbs and the flow files may end in
                      // NUL bytes after the cut.
                      TossCut{"OnAUsedNodeAfterADescription", true,
                              [](TossPowerCutTest& t) { return t.newEntries() >= 1; }},
                      // The old files' four forwards, then three of the new ones.
                      TossCut{"OnAUsedNodeMidForwarding", true,
                              [](TossPowerCutTest& t) { return t.forwardsOfAll() >= 4 + 3; }},
                      TossCut{"OnAUsedNodeWhileTheJamReportIsPosted", true,
                              [](TossPowerCutTest& t) { return t.reportGrew(); }, true},
                      TossCut{"AfterARecordIsRemoved", false,
                              [](TossPowerCutTest& t) { return t.recordRemoved(); }}),
    [](const ::testing::TestParamInfo<TossCut>& info) { return std::string(info.param.name); });

// A step of a hatch or a scan to cut off at, and the case's name.
struct NamedStep {
  const char* name;
  int step;
};

void PrintTo(const NamedStep& step, std::ostream* out) {
  *out << step.name;
}

// A hatch of a local file cut off at one of its steps; one toss then finishes it, or it left
// nothing at all.
class HatchPowerCutTest : public PowerCutTest, public ::testing::WithParamInterface<NamedStep> {
 public:
  bool hatchReached(int step) {
    switch (step) {
      case 0:  // the file placed into the area
        return fs::exists(areaFile("HAT.ZIP"));
      case 1:  // mid-forwarding: B or C served
        return forwards("139c0003", "HAT.ZIP") + forwards("139c0004", "HAT.ZIP") == 1;
      default:  // its record removed
        mostRecords_ = std::max(mostRecords_, workRecords());
        return workRecords() < mostRecords_;
    }
  }

 private:
  int mostRecords_ = 0;
};

TEST_P(HatchPowerCutTest, TheFileIsHatchedOnceOrAskedForAgain) {
  writeFile(node().path("local/HAT.ZIP"), "content of HAT.ZIP");
  files_.push_back("HAT.ZIP");
  std::vector<std::string> hatch = announced();
  hatch.insert(hatch.begin() + 1, {"hatch", node().path("local/HAT.ZIP"), "FILES", "About it"});
  int step = GetParam().step;
  cutAt(hatch, [&] { return hatchReached(step); });
  if (HasFailure() || IsSkipped()) return;
  recover(toss());
  // Once its record is gone the hatch is over: it must have left everything.
  EXPECT_EQ(std::vector<std::string>{}, distributionDamage(step < 2));
}

INSTANTIATE_TEST_SUITE_P(Cuts, HatchPowerCutTest,
                         ::testing::Values(NamedStep{"AfterTheFileIsPlaced", 0},
                                           NamedStep{"MidForwarding", 1},
                                           NamedStep{"AfterItsRecordIsRemoved", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A toss of two TIC files addressed to E 2:5020/7, which are passed on to it, and one file of
// FILES, cut off at one of its steps; one more toss then leaves each TIC file passed on once:
// listed once in E's flow file with its file, the TIC file out of the inbound and naming it.
class PassOnPowerCutTest : public PowerCutTest, public ::testing::WithParamInterface<NamedStep> {
 public:
  void SetUp() override {
    PowerCutTest::SetUp();
    if (IsSkipped()) return;
    node().line("Link 2:5020/7").line("  forwardForeignTics 1");
    receive("t1.tic", "F1.ZIP");
    for (const char* file : {"P1.ZIP", "P2.ZIP"}) {
      node().receive("in", std::string("p") + file[1] + ".tic", file,
                     "content of " + std::string(file), "ELSEWHERE",
                     "From 2:5020/2\r\nTo 2:5020/7\r\n");
    }
  }
  // How often E's flow file lists `file` with a TIC file that names it.
  int passedOn(const std::string& file) const {
    std::vector<std::string> flow = linesOf(readFile(node_->path("out/139c0007.flo")));
    int n = 0;
    for (size_t i = 0; i + 1 < flow.size(); ++i) {
      if (flow[i] != "^" + node_->path("in/" + file) || flow[i + 1].rfind("^", 0) != 0) continue;
      n += readFile(flow[i + 1].substr(1)).find("File " + file + "\r\n") != std::string::npos;
    }
    return n;
  }
  bool passOnReached(int step) {
    switch (step) {
      case 0:  // a TIC file moved out of the inbound
        return count("in", ".tic", "p") < 2;
      case 1:  // the first listed
        return passedOn("P1.ZIP") + passedOn("P2.ZIP") == 1;
      default:  // a record removed
        mostRecords_ = std::max(mostRecords_, workRecords());
        return workRecords() < mostRecords_;
    }
  }

 private:
  int mostRecords_ = 0;
};

TEST_P(PassOnPowerCutTest, EveryTicFileIsPassedOnOnce) {
  const int step = GetParam().step;
  cutAt(toss(), [&] { return passOnReached(step); });
  if (HasFailure() || IsSkipped()) return;
  recover(toss());
  EXPECT_EQ(1, passedOn("P1.ZIP"));
  EXPECT_EQ(1, passedOn("P2.ZIP"));
  EXPECT_EQ(0, ticsInInbound());
  EXPECT_EQ(std::vector<std::string>{}, distributionDamage());
}

INSTANTIATE_TEST_SUITE_P(Cuts, PassOnPowerCutTest,
                         ::testing::Values(NamedStep{"AfterATicFileLeavesTheInbound", 0},
                                           NamedStep{"AfterTheFirstIsListed", 1},
                                           NamedStep{"AfterARecordIsRemoved", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A scan of three robot requests (A links OPEN, B links OPEN, A unlinks it) cut off at one of
// its steps; one more scan then leaves each request applied once, in order, answered once and
// marked received.
class ScanPowerCutTest : public PowerCutTest, public ::testing::WithParamInterface<NamedStep> {
 public:
  void request(uint16_t node, const std::string& password, const std::string& text) {
    auto area = msgbase::MsgOpenArea(this->node().path("msg/robot"), msgbase::MSGAREA_CRIFNEC,
                                     msgbase::MSGTYPE_SDM);
    ASSERT_NE(nullptr, area);
    msgbase::XMSG h;
    h.orig = {2, 5020, node, 0};
    h.dest = {2, 5020, 1, 0};
    h.from = "A link";
    h.to = "FileFix";
    h.subj = password;
    h.attr = msgbase::MSGPRIVATE;
    h.ftscDate = "02 Jan 27  01:00:00";
    auto msg = area->openMsg(msgbase::MOPEN_CREATE, 0);
    ASSERT_NE(nullptr, msg);
    ASSERT_EQ(0, msg->write(false, &h, text, static_cast<uint32_t>(text.size()), {}));
  }
  int marked() const {
    int n = 0;
    for (const Message& m : messages("msg/robot")) {
      n += m.header.from == "A link" && (m.header.attr & msgbase::MSGREAD);
    }
    return n;
  }
  int replies() const { return static_cast<int>(messages("msg/robot").size()) - 3; }
  bool scanReached(int step) const {
    switch (step) {
      case 0:  // the configuration edited
        return readFile(node_->path("movra.conf")).find("files/open -g PUB 2:") !=
               std::string::npos;
      case 1:  // the first reply written
        return replies() >= 1;
      case 2:  // the first request marked received
        return marked() >= 1;
      default:  // every request marked
        return marked() == 3;
    }
  }
};

TEST_P(ScanPowerCutTest, EveryRequestIsAppliedAndAnsweredOnce) {
  request(2, "ra", "+OPEN\r");
  request(3, "rb", "+OPEN\r");
  request(2, "ra", "-OPEN\r");
  int step = GetParam().step;
  cutAt({"-q", "scan"}, [&] { return scanReached(step); });
  if (HasFailure() || IsSkipped()) return;
  recover({"-q", "scan"});
  EXPECT_NE(std::string::npos, readFile(node().path("movra.conf"))
                                   .find("FileArea OPEN $configDir/files/open -g PUB 2:5020/3\n"))
      << readFile(node().path("movra.conf"));
  EXPECT_EQ(3, marked());
  // Each reply tells what its request did the first time: a request carried out again would be
  // answered "already linked" or "not linked".
  std::map<uint16_t, std::vector<std::string>> answered;
  const std::string line = "\r OPEN " + std::string(45, '.') + "  ";
  for (const Message& m : messages("msg/robot")) {
    if (m.header.from == "A link") continue;
    size_t at = m.text.find(line);
    std::string status = at == std::string::npos ? m.text : m.text.substr(at + line.size());
    answered[m.header.dest.node].push_back(status.substr(0, status.find('\r')));
  }
  EXPECT_EQ(
      (std::map<uint16_t, std::vector<std::string>>{{2, {"Added", "Unlinked"}}, {3, {"Added"}}}),
      answered);
}

INSTANTIATE_TEST_SUITE_P(Cuts, ScanPowerCutTest,
                         ::testing::Values(NamedStep{"AfterTheEdit", 0},
                                           NamedStep{"AfterTheFirstReply", 1},
                                           NamedStep{"AfterTheFirstRequestIsMarked", 2},
                                           NamedStep{"AfterEveryRequestIsMarked", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace movra_test
