// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The scan hook: a command that sees each received file after its checks and before it is
// placed. A small script stands in for the virus scanner: it refuses a file holding "EICAR"
// (exit code 1, as clamdscan reports a virus), fails on "BROKEN" (exit code 2, as clamdscan
// reports an error) and sleeps on "SLOW".
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// The script finds its own directory through $0, so the record of each call lands in bin/scanned,
// one line with the first argument it was given. For SLOW it writes $$ to bin/started and then
// uses exec, so sleep takes over the shell's process id. The number in that file is therefore the
// process a test has to kill; without exec the kill would hit the shell and leave sleep running.
const char kScanner[] =
    "#!/bin/sh\n"
    "echo \"$1\" >> \"$(dirname \"$0\")/scanned\"\n"
    "if grep -q EICAR \"$1\"; then echo \"$1: Eicar-Signature FOUND\"; exit 1; fi\n"
    "if grep -q BROKEN \"$1\"; then echo 'ERROR: cannot reach clamd' >&2; exit 2; fi\n"
    "if grep -q SLOW \"$1\"; then echo $$ > \"$(dirname \"$0\")/started\"; exec sleep 60; fi\n"
    "exit 0\n";

class ScanHookTest : public ::testing::Test {
 protected:
  // The three areas have the same two links and differ in how they treat the hook: TOOLS uses the
  // global command, NOSCAN turns it off and OWN names its own. The timeout of 2 seconds is far
  // below the script's sleep of 60, so a SLOW file always runs into it.
  ScanHookTest() {
    writeFile(node_.path("bin/scan"), kScanner);
    // The hook is started as a program, so the script needs its execute bits.
    chmod(node_.path("bin/scan").c_str(), 0755);
    node_.line("  ticPassword pwa")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("scanCommand $configDir/bin/scan")
        .line("scanTimeout 2")
        .line("Link 2:5020/3")
        .line("FileArea TOOLS $configDir/files/tools -d Tools 2:5020/2 2:5020/3")
        .line("FileArea NOSCAN $configDir/files/noscan -noScan 2:5020/2 2:5020/3")
        .line(
            "FileArea OWN $configDir/files/own -scanCommand \"$configDir/bin/scan --own\" "
            "2:5020/2 2:5020/3");
  }

  // Puts a file and its TIC into the inbound as if 2:5020/2 had sent them. That leaves 2:5020/3 as
  // the link to forward to, which is why the tests look at out/139c0003.flo: net 5020 is 139c in
  // hexadecimal, followed by node 0003.
  void fromA(const std::string& tic, const std::string& file, const std::string& content,
             const std::string& area = "TOOLS") {
    node_.receive("in", tic, file, content, area,
                  "From 2:5020/2\r\nOrigin 2:5020/2\r\nDesc A file\r\nPw pwa\r\n");
  }

  std::string scanned() const { return readFile(node_.path("bin/scanned")); }
  bool exists(const std::string& relative) const { return fs::exists(node_.path(relative)); }

  Node node_;
};

TEST_F(ScanHookTest, ACleanFileIsPlacedAndForwarded) {
  fromA("a.tic", "Clean File.zip", "clean");
  RunResult r = node_.run({"toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  // The space in the name shows that the path reaches the script as one argument, and the single
  // line that the file was scanned once, while still in the inbound.
  EXPECT_EQ(node_.path("in/Clean File.zip") + "\n", scanned());
  EXPECT_EQ("clean", readFile(node_.path("files/tools/Clean File.zip")));
  EXPECT_TRUE(exists("out/139c0003.flo"));
}

TEST_F(ScanHookTest, AnInfectedFileGoesToQuarantineWithItsTic) {
  fromA("a.tic", "VIRUS.ZIP", "EICAR test");
  RunResult r = node_.run({"toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_FALSE(exists("files/tools/VIRUS.ZIP"));
  EXPECT_FALSE(exists("out/139c0003.flo"));
  EXPECT_FALSE(exists("in/a.tic"));
  EXPECT_FALSE(exists("in/VIRUS.ZIP"));
  EXPECT_EQ("EICAR test", readFile(node_.path("in/quarantine/VIRUS.ZIP")));
  EXPECT_TRUE(exists("in/quarantine/a.tic"));
  // The side file is named after the TIC and keeps both the exit code and what the scanner
  // printed.
  const std::string side = readFile(node_.path("in/quarantine/a.tic.scan"));
  EXPECT_NE(std::string::npos, side.find("with exit code 1")) << side;
  EXPECT_NE(std::string::npos, side.find("Eicar-Signature FOUND")) << side;
  EXPECT_TRUE(node_.logged("9 File " + node_.path("in/VIRUS.ZIP") +
                           " refused by the scan command (exit code 1): quarantined in " +
                           node_.path("in/quarantine")))
      << readFile(node_.path("log/movra.log"));
  RunResult status = node_.run({"status"});
  EXPECT_NE(std::string::npos, status.out.find("quarantined")) << status.out;
}

TEST_F(ScanHookTest, AFailingOrHangingScannerLeavesTheTicWaiting) {
  // Neither case is a verdict on the file: one scanner exits with 2, the other is still asleep
  // when the timeout ends. The second round reuses the names that the first left waiting.
  for (const char* content : {"BROKEN", "SLOW"}) {
    SCOPED_TRACE(content);
    fromA("a.tic", "A.ZIP", content);
    RunResult r = node_.run({"toss"});
    EXPECT_EQ(71, r.exitCode) << r.err;
    EXPECT_TRUE(exists("in/a.tic"));
    EXPECT_TRUE(exists("in/A.ZIP"));
    EXPECT_FALSE(exists("files/tools/A.ZIP"));
    EXPECT_FALSE(exists("out/139c0003.flo"));
    EXPECT_FALSE(exists("in/quarantine/A.ZIP"));
  }
  // The scanner is back: the next run places the file once.
  writeFile(node_.path("in/A.ZIP"), "now clean");
  fromA("a.tic", "A.ZIP", "now clean");
  RunResult r = node_.run({"toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("now clean", readFile(node_.path("files/tools/A.ZIP")));
  // Comparing the whole list shows that the failed runs added no entry of their own.
  EXPECT_EQ("A.ZIP        A file\n", readFile(node_.path("files/tools/files.bbs")));
}

TEST_F(ScanHookTest, AreasTurnTheHookOffOrNameTheirOwn) {
  fromA("a.tic", "A.ZIP", "EICAR in an area that is not scanned", "NOSCAN");
  fromA("b.tic", "B.ZIP", "own", "OWN");
  RunResult r = node_.run({"toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_TRUE(exists("files/noscan/A.ZIP"));
  EXPECT_TRUE(exists("files/own/B.ZIP"));
  // The area's own argument comes first, so the script records "--own" instead of a path. The
  // exact match also proves that the NOSCAN file, which the script would have refused, never
  // reached it.
  EXPECT_EQ("--own\n", scanned());
}

TEST_F(ScanHookTest, HatchedFilesAreScannedWhenTheSysopSaysSo) {
  node_.line("scanHatched");
  writeFile(node_.path("local/EVIL.ZIP"), "EICAR");
  RunResult r = node_.run({"hatch", node_.path("local/EVIL.ZIP"), "TOOLS", "Evil"});
  EXPECT_NE(0, r.exitCode);
  // A refused hatch leaves the sysop's file where it was.
  EXPECT_TRUE(exists("local/EVIL.ZIP"));
  EXPECT_FALSE(exists("files/tools/EVIL.ZIP"));
  EXPECT_FALSE(exists("out/139c0003.flo"));
}

// A run killed while the hook runs has placed nothing; the next one tosses the file once.
TEST_F(ScanHookTest, AKillDuringTheScanNeitherLosesNorDoubles) {
  fromA("a.tic", "A.ZIP", "SLOW at first");
  // This has to override the fixture's 2 seconds, or the run could give up on the hook before the
  // kill comes.
  node_.line("scanTimeout 120");
  const int pid = node_.start({"toss"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for content, not for the file: the shell creates it before echo writes the process id
  // into it.
  while (readFile(node_.path("bin/started")).empty() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(readFile(node_.path("bin/started")).empty());
  node_.kill(pid);
  node_.wait(pid);
  // The scanner outlives the run that started it; it must not hold on to what the test holds.
  ::kill(std::stoi(readFile(node_.path("bin/started"))), SIGKILL);
  EXPECT_TRUE(exists("in/a.tic"));
  EXPECT_FALSE(exists("files/tools/A.ZIP"));
  // Without SLOW in the content, the next scan ends at once.
  writeFile(node_.path("in/A.ZIP"), "fine now");
  fromA("a.tic", "A.ZIP", "fine now");
  RunResult r = node_.runAsIs({"toss"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("fine now", readFile(node_.path("files/tools/A.ZIP")));
  // Each queued file takes two lines, itself and its TIC, so two lines give 1 and a second toss
  // would give 2.
  EXPECT_EQ(1u, splitLines(readFile(node_.path("out/139c0003.flo"))).size() / 2);
}

}  // namespace
}  // namespace movra_test
