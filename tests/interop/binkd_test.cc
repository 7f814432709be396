// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// binkd, the mailer on the other side of our outbound: what `movra send` leaves in flow files,
// busy files and fileboxes is sent by a real binkd to a second binkd on 127.0.0.1, and the
// cleanup binkd does afterwards ("^" lines, finished flow files) leaves our node as it should.
//
// interop-binkd.sh (beside this file) runs both binkd nodes; in outbound mode it polls once from
// the outbound it is given and prints keyword lines, which are parsed here. Skipped when binkd is
// not installed (scripts/interop-deps.sh installs it).
#ifndef MOVRA_BINARY
#error "binkd_test.cc runs the movra binary: build it with MOVRA_BINARY and tests/e2e/node.cc"
#endif

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/node.h"

extern char** environ;

namespace movra_test {
namespace {

namespace fs = std::filesystem;

const char kScript[] = MOVRA_SOURCE_DIR "/tests/interop/interop-binkd.sh";
constexpr int kBinkdMissing = 77;  // the script's exit code when it finds no binkd

bool executable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

// Where the script looks: $BINKD, binkd on PATH, then the Debian package's place.
bool binkdInstalled() {
  if (const char* binkd = std::getenv("BINKD")) return executable(binkd);
  std::istringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (executable((dir.empty() ? "." : dir) + "/binkd")) return true;
  }
  return executable("/usr/sbin/binkd");
}

// One poll of B by A's binkd, as reported by the script.
struct Poll {
  int exitCode = -1;
  std::string session;  // OK, FAILED or NONE
  std::string inbound;  // B's inbound for this session
  std::vector<std::string> flows, flowLines, busyBefore, boxFiles, left, leftBox, partial;
  std::map<std::string, long> received;  // name -> size, in either of B's inbounds
  std::string output;                    // everything, for failure messages
};

Poll parsePoll(const std::string& output) {
  Poll p;
  p.output = output;
  std::map<std::string, std::vector<std::string>*> lists = {
      {"FLOW", &p.flows},       {"FLOWLINE", &p.flowLines}, {"BUSY-BEFORE", &p.busyBefore},
      {"BOXFILE", &p.boxFiles}, {"LEFT", &p.left},          {"LEFT-BOX", &p.leftBox},
      {"PARTIAL", &p.partial}};
  for (const std::string& line : splitLines(output)) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    std::string keyword = line.substr(0, blank), rest = line.substr(blank + 1);
    if (auto list = lists.find(keyword); list != lists.end()) {
      list->second->push_back(rest);
    } else if (keyword == "SESSION") {
      p.session = rest;
    } else if (keyword == "INBOUND") {
      p.inbound = rest;
    } else if (keyword == "RECEIVED" && rest != "none") {
      std::istringstream words(rest);
      std::string kind, name;
      long size = -1;
      words >> kind >> name >> size;
      p.received[name] = size;
    }
  }
  return p;
}

// Runs interop-binkd.sh in outbound mode on `outbound`, with fresh node directories under
// `base`. `fileBoxes` is the filebox root A's binkd scans too, when not empty.
Poll pollLink(const std::string& base, const std::string& outbound, const std::string& bAddress,
              const std::string& fileBoxes = "") {
  std::vector<std::string> env = {"INTEROP_A_ADDR=2:5020/1", "INTEROP_B_ADDR=" + bAddress};
  if (!fileBoxes.empty()) env.push_back("INTEROP_FILEBOXES=" + fileBoxes);
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.rfind("INTEROP_", 0) != 0) env.emplace_back(v);
  }
  std::vector<std::string> args = {"bash", kScript, base, outbound};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string outPath = base + ".out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "bash", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  Poll poll;
  if (rc != 0) {
    ADD_FAILURE() << "cannot start bash for " << kScript;
    return poll;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  poll = parsePoll(readFile(outPath));
  poll.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return poll;
}

std::string crcText(const std::string& data) {
  uLong crc =
      crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  char text[16];
  std::snprintf(text, sizeof text, "%08lX", crc);
  return text;
}

// Contents that differ per test, so that binkd's duplicate check never sees two equal files.
std::string dataFor(const std::string& tag, size_t size) {
  std::string data;
  for (size_t i = 0; data.size() < size; ++i) data += tag + " block " + std::to_string(i) + "\n";
  data.resize(size);
  return data;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const auto& l : lines) {
    if (l == wanted) return true;
  }
  return false;
}

// The one received name ending in ".tic".
std::string receivedTic(const Poll& poll) {
  std::string found;
  for (const auto& [name, size] : poll.received) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tic") == 0) {
      EXPECT_TRUE(found.empty()) << "two TIC files arrived: " << found << " and " << name;
      found = name;
    }
  }
  return found;
}

std::vector<fs::path> ticsIn(const std::string& dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".tic") found.push_back(e.path());
  }
  return found;
}

class BinkdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!binkdInstalled()) {
      GTEST_SKIP() << "binkd is not installed (apt-get install binkd, or set BINKD); "
                      "the binkd interop tests are skipped";
    }
  }

  // Sends `name` from area NODELIST to `link` and checks that movra ran cleanly.
  static void send(Node& node, const std::string& name, const std::string& link) {
    RunResult r = node.run({"-q", "send", name, "NODELIST", link});
    ASSERT_EQ(0, r.exitCode) << r.err;
    ASSERT_EQ("", r.err);
  }

  // One poll of the link from our outbound, with B's and A's binkd directories under `base`.
  static Poll poll(const Node& node, const std::string& base, const std::string& link,
                   const std::string& fileBoxes = "") {
    // The main outbound exists even when only another zone's directory has been written.
    fs::create_directories(node.path("out"));
    return pollLink(node.path(base), node.path("out"), link, fileBoxes);
  }

  // The received data file has the original bytes, and its TIC (CR LF lines) names it, its
  // area, its size and its CRC.
  static void expectDelivered(const Poll& p, const std::string& name, const std::string& data,
                              const std::string& link) {
    ASSERT_EQ(0, p.exitCode) << p.output;
    EXPECT_EQ("OK", p.session) << p.output;
    EXPECT_TRUE(p.partial.empty()) << p.output;
    ASSERT_EQ(2u, p.received.size()) << p.output;
    ASSERT_EQ(1u, p.received.count(name)) << p.output;
    EXPECT_EQ(data, readFile(p.inbound + "/" + name));
    std::string tic = receivedTic(p);
    ASSERT_FALSE(tic.empty()) << p.output;
    std::string text = readFile(p.inbound + "/" + tic);
    size_t crlf = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
      ++crlf;
    }
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), crlf)
        << "a TIC line that does not end in CR LF";
    std::vector<std::string> lines = splitLines(text);
    EXPECT_TRUE(hasLine(lines, "File " + name)) << tic;
    EXPECT_TRUE(hasLine(lines, "Area NODELIST")) << tic;
    EXPECT_TRUE(hasLine(lines, "Crc " + crcText(data))) << tic;
    EXPECT_TRUE(hasLine(lines, "Size " + std::to_string(data.size()))) << tic;
    EXPECT_TRUE(hasLine(lines, "To " + link)) << tic;
    EXPECT_TRUE(hasLine(lines, "Origin 2:5020/1")) << tic;
  }
};

// A node, a point of another node and a node of another zone: the flow file is where binkd
// looks for it, the data goes before its TIC, and binkd's cleanup leaves the data file alone.
TEST_F(BinkdTest, FlowFileOfNodePointAndOtherZoneIsSentAndCleanedUp) {
  struct Case {
    std::string link;
    std::string flow;  // under the node's directory
  } cases[] = {
      {"2:5020/2", "out/139c0002.flo"},
      {"2:5020/2.7", "out/139c0002.pnt/00000007.flo"},
      {"1:234/5", "out.001/00ea0005.flo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Node node;
    if (c.link != "2:5020/2") node.line("Link " + c.link);
    node.line("outbound $configDir/out")
        .line("FileArea NODELIST $configDir/files/nodelist " + c.link);
    std::string dataPath = node.path("files/nodelist/NODELIST.Z12");
    std::string data = dataFor("flow " + c.link, 6000);
    writeFile(dataPath, data);
    send(node, "NODELIST.Z12", c.link);
    std::string flowPath = node.path(c.flow);
    ASSERT_TRUE(fs::exists(flowPath));

    Poll p = poll(node, "binkd", c.link);
    if (p.exitCode == kBinkdMissing) GTEST_SKIP() << p.output;
    // What binkd found before the call: our two lines and no busy file of ours left behind.
    ASSERT_EQ(1u, p.flows.size()) << p.output;
    EXPECT_EQ(fs::weakly_canonical(flowPath),
              fs::weakly_canonical(fs::path(node.path("out")) / p.flows[0]));
    ASSERT_EQ(2u, p.flowLines.size()) << p.output;
    EXPECT_EQ(dataPath, p.flowLines[0]);
    std::string ticPath = p.flowLines[1].substr(1);
    EXPECT_EQ('^', p.flowLines[1][0]);
    EXPECT_TRUE(p.busyBefore.empty()) << p.output;

    expectDelivered(p, "NODELIST.Z12", data, c.link);
    EXPECT_EQ(1u, p.received.count(fs::path(ticPath).filename().string())) << p.output;
    EXPECT_FALSE(fs::exists(ticPath)) << "the ^ TIC is still there";
    EXPECT_EQ(data, readFile(dataPath)) << "the data file went away or changed";
    EXPECT_FALSE(fs::exists(flowPath));
    EXPECT_TRUE(p.left.empty()) << p.output;
  }
}

// What a toss forwards: a file received from 2:5020/3 goes on to 2:5020/2 through the flow file,
// and binkd delivers the file and the TIC the toss wrote.
TEST_F(BinkdTest, TossedFileIsDelivered) {
  Node node;
  node.line("outbound $configDir/out")
      .line("Link 2:5020/3")
      .line("  ticPassword upl")
      .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3");
  std::string data = dataFor("tossed", 7000);
  node.receive("in", "up000001.tic", "NODELIST.Z13", data, "NODELIST",
               "From 2:5020/3\r\nOrigin 2:5020/1\r\nPw upl\r\nDesc d\r\n");
  RunResult r = node.run({"-q", "toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  Poll p = poll(node, "binkd", "2:5020/2");
  if (p.exitCode == kBinkdMissing) GTEST_SKIP() << p.output;
  expectDelivered(p, "NODELIST.Z13", data, "2:5020/2");
  EXPECT_EQ(data, readFile(node.path("files/nodelist/NODELIST.Z13")));
  EXPECT_TRUE(p.left.empty()) << p.output;
}

// binkd holds the link's busy file: movra parks the TIC, touches neither the flow file nor the
// busy file, and binkd makes no call. Once the session is over the old queue still goes out.
TEST_F(BinkdTest, BusyLinkKeepsFlowFileAndBusyFileAsBinkdLeftThem) {
  Node node;
  node.line("outbound $configDir/out").line("FileArea NODELIST $configDir/files/nodelist 2:5020/2");
  std::string data = dataFor("busy", 4000);
  writeFile(node.path("files/nodelist/NODELIST.Z12"), data);
  std::string earlier = node.path("files/earlier/EARLIER.ZIP");
  std::string earlierData = dataFor("earlier", 3000);
  writeFile(earlier, earlierData);
  std::string flowPath = node.path("out/139c0002.flo"), busyPath = node.path("out/139c0002.bsy");
  std::string flow = earlier + "\n", busy = std::to_string(getpid()) + "\n";
  writeFile(flowPath, flow);
  writeFile(busyPath, busy);

  send(node, "NODELIST.Z12", "2:5020/2");
  EXPECT_EQ(flow, readFile(flowPath));
  EXPECT_EQ(busy, readFile(busyPath));
  EXPECT_EQ(1u, ticsIn(node.path("busy/busy.mvr")).size());
  EXPECT_TRUE(ticsIn(node.path("pass")).empty());

  Poll p = poll(node, "binkd-busy", "2:5020/2");
  if (p.exitCode == kBinkdMissing) GTEST_SKIP() << p.output;
  EXPECT_EQ((std::vector<std::string>{"139c0002.bsy"}), p.busyBefore) << p.output;
  EXPECT_EQ("NONE", p.session) << p.output;
  EXPECT_TRUE(p.received.empty()) << p.output;
  EXPECT_EQ(flow, readFile(flowPath));
  EXPECT_EQ(busy, readFile(busyPath));

  fs::remove(busyPath);
  p = poll(node, "binkd-free", "2:5020/2");
  EXPECT_EQ("OK", p.session) << p.output;
  EXPECT_EQ((std::map<std::string, long>{{"EARLIER.ZIP", 3000}}), p.received) << p.output;
  EXPECT_EQ(earlierData, readFile(p.inbound + "/EARLIER.ZIP"));
  EXPECT_FALSE(fs::exists(flowPath));
  EXPECT_EQ(1u, ticsIn(node.path("busy/busy.mvr")).size()) << "the parked TIC was lost";
}

// A filebox link: binkd sends both files from the box and empties it; the hard link it deletes
// leaves the area's file in place.
TEST_F(BinkdTest, FileboxIsSentAndEmptied) {
  Node node;
  node.without("Link")
      .line("Link 2:5020/2")
      .line("  useFileBox")
      .line("outbound $configDir/out")
      .line("fileBoxesDir $configDir/boxes")
      .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2");
  std::string dataPath = node.path("files/nodelist/NODELIST.Z12");
  std::string data = dataFor("box", 5000);
  writeFile(dataPath, data);
  send(node, "NODELIST.Z12", "2:5020/2");
  std::string box = node.path("boxes/2.5020.2.0");
  ASSERT_EQ(1u, ticsIn(box).size());

  Poll p = poll(node, "binkd", "2:5020/2", node.path("boxes"));
  if (p.exitCode == kBinkdMissing) GTEST_SKIP() << p.output;
  EXPECT_TRUE(p.flows.empty()) << p.output;
  EXPECT_TRUE(p.busyBefore.empty()) << p.output;
  EXPECT_EQ(2u, p.boxFiles.size()) << p.output;
  EXPECT_TRUE(hasLine(p.boxFiles, "2.5020.2.0/NODELIST.Z12 5000")) << p.output;
  expectDelivered(p, "NODELIST.Z12", data, "2:5020/2");
  EXPECT_TRUE(p.leftBox.empty()) << p.output;
  EXPECT_TRUE(p.left.empty()) << p.output;
  EXPECT_EQ(data, readFile(dataPath)) << "the area's file went with the box";
}

}  // namespace
}  // namespace movra_test
