// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The program frame as a sysop meets it: command line, start-up, lock file, checks and log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "msgbase/lock.h"
#include "node.h"
#include "node_process.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// The full help text, compared byte for byte with stdout in the tests below, so a changed help
// line needs the same change here. It opens with a newline because it is expected directly after
// kBanner.
std::string usage() {
  return "\n"
         "Usage: movra [-q] <command>\n"
         "\n"
         " -q                      Quiet mode (display only urgent messages to console)\n"
         "\n"
         "Commands:\n"
         " toss                    Reading *.tic and tossing files\n"
         " [announce <area>]       Announce new files in area (toss and hatch)\n"
         " [annfile <file>]        Announce new files in text file (toss and hatch)\n"
         " [annfecho <file>]       Announce new fileecho in text file\n"
         " scan                    Scanning Netmail area for mails to filefix\n"
         " hatch <file> <area> [<description>]\n"
         " [replace [<filemask>]]  Hatch file into Area, using Description for file,\n"
         "                         if exist \"replace\", then fill replace field in TIC;\n"
         "                         if not exist <filemask>, then put <file> in field\n"
         " filelist <file> [<dirlist>]\n"
         "                         Generate filelist which includes all files in base\n"
         "                         <dirlist> - list of paths to files from filelist\n"
         " send <file> <filearea> <address>\n"
         "                         Send file from filearea to address\n"
         " clean                   Clean passthrough dir\n"
         " ffix [<addr> command]   process filefix\n"
         " retoss [sec|acs|bad|ntu|all]\n"
         "                         Put back rejected TICs whose files are there, and toss\n"
         " purge [<area>...] [--dry-run]\n"
         "                         Remove old files of the areas and old refused TICs;\n"
         "                         --dry-run lists them\n"
         " status [--json]         Show what waits per link and inbound; the last toss\n"
         " filelist [--html <dir>] [--json <file>] [<file> [<dirlist>]]\n"
         "                         Also or instead: the file areas as a static HTML site\n"
         "                         in <dir>, and as one JSON document\n"
         " stats [--days N] [--json]\n"
         "                         Files and bytes in and out per area, link, day, week\n"
         "\n"
         "Not all features are implemented yet, you are welcome to implement them :)\n";
}

// Every run looks for forwardings parked while their links were busy.
const std::vector<std::string> kStartEnd = {"1 Start", "6 Checking tmp dir", "1 End"};

// The log without its opening line.
std::vector<std::string> events(const Node& node) {
  // Works on a copy of the log, so node.log() still shows the opening line to a test that wants
  // it.
  auto lines = node.log();
  // rfind with position 0 is a prefix test. The first line goes only if it carries the expected
  // version and platform suffix; a wrong opening line stays in the result and makes the caller's
  // comparison fail.
  if (!lines.empty() &&
      lines[0].rfind(std::string("- Movra " MOVRA_VERSION "-stable") + kPlatformSuffix, 0) == 0) {
    lines.erase(lines.begin());
  }
  return lines;
}

// Asking for nothing counts as an error (exit 1), yet the usage goes to stdout and stderr stays
// empty. The missing log shows that the run ended before logging began. A lone -q is different:
// RunLogsStartAndEnd gets a complete run from it.
TEST(FrameTest, NoArgumentsPrintBannerAndUsage) {
  Node node;
  RunResult r = node.run({});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ(kBanner + usage(), r.out);
  EXPECT_EQ("", r.err);
  EXPECT_FALSE(fs::exists(node.path("log/movra.log")));
}

// Both options win over whatever stands beside them: -q does not hide the answer, and toss before
// --help is not carried out.
TEST(FrameTest, HelpAndVersionAnswerAndReadNoConfig) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--version"}, kBanner},
      {{"-q", "--version"}, kBanner},  // asked for by name, the banner shows
      {{"--help"}, kBanner + usage()},
      {{"toss", "--help", "-q"}, kBanner + usage()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    // A fresh node for each row, so that the missing log file speaks for this row and not for an
    // earlier one.
    Node node;
    RunResult r = node.run(c.args);
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_FALSE(fs::exists(node.path("log/movra.log")));
  }
  // Compared exactly, as -q is: another spelling is no option.
  Node node;
  RunResult r = node.run({"--HELP"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ("Unrecognized Commandline Option --HELP!\n", r.err);
}

TEST(FrameTest, CommandLineCases) {
  // The rows settle which mistakes stop a run. An unknown word, or hatch with one argument, ends
  // it with 1 before the configuration is read. announce or annfecho without its argument prints
  // the same complaint as the short hatch, but the run goes on and exits 0. Commands match in any
  // letter case while options do not: of "TOSS Scan -Q" only -Q is refused.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // after the banner
    std::string err;
    // Judged by whether log/movra.log exists afterwards: the log directory comes from the
    // configuration, so a run that stopped at the command line leaves no log.
    bool configRead;
  } cases[] = {
      {{"bogus", "toss"}, 1, "", "Unrecognized Commandline Option bogus!\n", false},
      {{"TOSS", "Scan", "-Q"}, 1, "", "Unrecognized Commandline Option -Q!\n", false},
      {{"toss", "hatch", "file.zip"}, 1, "", "Insufficient number of arguments\n", false},
      {{"toss", "announce"}, 0, "", "Insufficient number of arguments\n", true},
      {{"annfecho"}, 0, "", "Insufficient number of arguments\n", true},
      {{"annfile", "annfecho"}, 0, "", "", true},  // "annfecho" is the file name
      {{"ffix", "2:5020/2"}, 0, "parameter missing after \"2:5020/2\"!\n", "", true},
      {{"hatch", "longername.zip", "AREA"},
       0,
       "",
       "Warning: hatching file with non-8.3 name!\n",
       true},
      {{"hatch", "/in/dir.with.dots/file.tar.gz", "AREA", "desc"},
       0,
       "",
       "Warning: hatching file with non-8.3 name!\n",
       true},
      {{"hatch", "/long/directory/FILE.ZIP", "AREA"}, 0, "", "", true},
      {{"filelist", "list.txt", "toss"}, 0, "", "", true},
      {{"send", "file.zip"}, 0, "", "Error: Filearea not found\n", true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Node node;
    // Stdout is compared as a whole below, so log lines must not be echoed there; without this
    // setting a toss also prints its "Start" line, as the next test shows.
    node.line("screenLogLevels \"\"");
    RunResult r = node.run(c.args);
    EXPECT_EQ(c.exitCode, r.exitCode);
    EXPECT_EQ(kBanner + c.out, r.out);
    EXPECT_EQ(c.err, r.err);
    EXPECT_EQ(c.configRead, fs::exists(node.path("log/movra.log")));
  }
}

TEST(FrameTest, QuietModeSilencesBannerWarningsAndLogEcho) {
  Node node;
  // The loud run comes first to show that the log echo is on by default; otherwise the silence of
  // the quiet run would prove nothing.
  RunResult loud = node.run({"toss"});
  EXPECT_EQ(0, loud.exitCode);
  EXPECT_NE(std::string::npos, loud.out.find(" Start\n")) << loud.out;

  // Two complaints are provoked here and both must stay unheard: the non-8.3 name, which goes to
  // stderr, and ffix with an address but no command, which goes to stdout.
  RunResult quiet = node.run({"-q", "hatch", "longername.zip", "AREA", "desc", "ffix", "2:5020/2"});
  EXPECT_EQ(0, quiet.exitCode);
  EXPECT_EQ("", quiet.out);
  EXPECT_EQ("", quiet.err);

  // A -q after the hatch comes too late for its warning.
  RunResult late = node.run({"hatch", "longername.zip", "AREA", "x", "-q"});
  // Arguments take effect from left to right. The warning is given while hatch is being read,
  // before -q is seen, but the banner and the log echo come later and are silenced.
  EXPECT_EQ("", late.out);
  EXPECT_EQ("Warning: hatching file with non-8.3 name!\n", late.err);
}

TEST(FrameTest, RunLogsStartAndEnd) {
  Node node;
  RunResult r = node.run({"-q"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  // Even without a command the run passes through start-up and the check for parked forwardings,
  // hence the middle line of kStartEnd.
  EXPECT_EQ(kStartEnd, events(node));
  // events() looks at the beginning of the opening line alone; here the whole line has to match.
  EXPECT_EQ(std::string("- Movra " MOVRA_VERSION "-stable") + kPlatformSuffix, node.log().at(0));
}

TEST(FrameTest, LogLevelsChooseWhatIsWritten) {
  Node node;
  // The two settings filter independently. A plain run logs at levels 1 and 6, so level 9 leaves
  // the file without events, while the screen still gets the level 1 lines.
  node.line("logLevels 9").line("screenLogLevels 1");
  RunResult r = node.run({"toss"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_TRUE(events(node).empty());
  EXPECT_NE(std::string::npos, r.out.find(" End\n")) << r.out;
}

TEST(FrameTest, UnreadableCharsetTableIsLoggedAndTheRunGoesOn) {
  Node node;
  node.line("inCharsetTable $configDir/missing.tab");
  // This table exists but is malformed: 300 does not fit in a byte. Together with the missing
  // table above it covers both ways of failing, and the ":1" in the expected message is the line
  // within the table.
  writeFile(node.path("out.tab"), "0x80 300\n");
  node.line("outCharsetTable $configDir/out.tab");
  RunResult r = node.run({"-q"});
  EXPECT_EQ(0, r.exitCode);
  // The order matters too: both tables are tried after "Start" and before the tmp dir check, and
  // the first failure does not keep the second table from being tried.
  EXPECT_EQ((std::vector<std::string>{
                "1 Start",
                "9 Cannot load charset table: " + node.path("missing.tab") +
                    ": No such file or directory",
                "9 Cannot load charset table: " + node.path("out.tab") +
                    ":1: expected two byte values (0 to 255 or 0x00 to 0xff): 0x80 300",
                "6 Checking tmp dir",
                "1 End",
            }),
            events(node));
}

TEST(FrameTest, ConfigNotFound) {
  Node node;
  // runAsIs starts movra without writing the configuration first, which run() would do.
  RunResult r = node.runAsIs({"toss"});  // movra.conf was never written
  EXPECT_EQ(1, r.exitCode);
  // The banner is out before the configuration is looked for, so it appears even on this failure.
  EXPECT_EQ(kBanner, r.out);
  EXPECT_EQ("Config file not found: " + node.path("movra.conf") +
                " (the environment variable CORVANE_CONFIG names another)\n",
            r.err);
}

TEST(FrameTest, NoLogFileDirWarnsAndRuns) {
  Node node;
  node.without("logFileDir");
  RunResult r = node.run({"toss"});
  EXPECT_EQ(0, r.exitCode);
  // The whole of stderr, which has no newline at its end.
  EXPECT_EQ("You have no logFileDir in your config, there will be no log created", r.err);
}

TEST(FrameTest, ChecksLogEveryProblemThenRefuse) {
  Node node;
  // Four settings are taken away and one gets a bad value, so that five checks fail in a single
  // run. Each must leave its own line: the checks do not stop at the first problem.
  node.without("address").without("Link").without("fileAreaBaseDir").without("passFileAreaDir");
  node.line("maxTicLineLength 79").line("lockFile $configDir/movra.lck");
  RunResult r = node.run({"toss"});
  EXPECT_EQ(1, r.exitCode);
  // The log ends with the refusal; there is no "End" line after a failed check.
  EXPECT_EQ((std::vector<std::string>{
                "1 Start",
                "9 At least one addr must be defined",
                "9 At least one link must be specified",
                "9 You must set FileAreaBaseDir in corvane first",
                "9 You must set PassFileAreaDir in corvane first",
                "9 Parameter MaxTicLineLength (79) in corvane must be 0 or >80",
                "9 Wrong config file, exit.",
            }),
            events(node));
  EXPECT_FALSE(fs::exists(node.path("movra.lck")));
}

TEST(FrameTest, MaxTicLineLengthBounds) {
  // Both edges of the refused range are tried from each side: 0 and 80 pass, their neighbours 1
  // and 79 fail.
  for (int length : {0, 80, 81, 1000}) {
    Node node;
    node.line("maxTicLineLength " + std::to_string(length));
    EXPECT_EQ(0, node.run({"-q"}).exitCode) << length;
  }
  for (int length : {1, 79}) {
    Node node;
    node.line("maxTicLineLength " + std::to_string(length));
    EXPECT_EQ(1, node.run({"-q"}).exitCode) << length;
  }
}

// Broken configuration files stop the run before anything else happens.
TEST(FrameTest, BadConfigurationNamesFileLineAndWord) {
  // The last row gives its length, 13, explicitly: ten characters for "sysopName " with its space,
  // and three control bytes.
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"sysopNmae Jane", "unknown keyword \"sysopNmae\""},
      {"FileArea A $configDir/files/a 2:5020/x", "bad link address \"2:5020/x\""},
      {"originLine \"unterminated", "unterminated quote"},
      {"include $configDir/missing.conf", "cannot read include file"},
      {"include $configDir/movra.conf", "include loop"},
      {std::string("sysopName \x7f\x01\x02", 13), "binary data in configuration file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Node node;
    node.line("lockFile $configDir/movra.lck").line(c.line);
    RunResult r = node.run({"toss"});
    EXPECT_EQ(1, r.exitCode);
    // The bad line is the eleventh because the node's own configuration takes nine lines and
    // lockFile is the tenth. When the lines Node writes by default change in number, this one must
    // follow.
    std::string where = node.path("movra.conf") + ":11: ";
    // Position 0 means that stderr has to begin with this text; more may follow it.
    EXPECT_EQ(0u, r.err.find(where + c.message)) << r.err;
    EXPECT_FALSE(fs::exists(node.path("movra.lck")));
    EXPECT_FALSE(fs::exists(node.path("log/movra.log")));
  }
}

TEST(FrameTest, AdvisoryLock) {
  Node node;
  // With advisoryLock the lock is a byte lock on the file, not the file's existence, which is why
  // a leftover file does not stop the run below.
  node.line("lockFile $configDir/movra.lck").line("advisoryLock yes");
  std::string lockPath = node.path("movra.lck");

  // A lock file left behind, but held by nobody: the run goes on and removes it.
  writeFile(lockPath, "");
  EXPECT_EQ(0, node.run({"-q"}).exitCode);
  EXPECT_FALSE(fs::exists(lockPath));

  // Another process holds the byte lock.
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // The test process itself plays the other process: movra runs as a separate process and meets
  // this lock. It lasts while fd is open, so fd is closed only after the run.
  ASSERT_EQ(0, msgbase::lock(fd, 0, 1));
  auto logBefore = node.log();
  RunResult busy = node.run({"-q", "toss"});
  close(fd);
  EXPECT_EQ(75, busy.exitCode);
  EXPECT_EQ("lock file used by another process! exit...\n", busy.err);
  // A refused run leaves no trace in the log, not even a "Start".
  EXPECT_EQ(logBefore, node.log());
  EXPECT_TRUE(fs::exists(lockPath));  // it is the other process's
}

TEST(FrameTest, AdvisoryLockFailures) {
  struct Case {
    std::string lockFile;
    int exitCode;
    // A printf format: %s stands for the lock file's path. The second message has no %s, and the
    // extra argument is then ignored.
    std::string err;
  } cases[] = {
      {"$configDir/no/such/dir/movra.lck", 73, "cannot open/create lock file: %s\n"},
      {"/dev/full", 74, "can't write to lock file! exit...\n"},
  };
  for (const Case& c : cases) {
    // Windows has no file that refuses every write.
    if (onWindows() && c.lockFile == "/dev/full") continue;
    Node node;
    // The keyword without a value turns advisory locking on, just as "advisoryLock yes" does
    // above.
    node.line("lockFile " + c.lockFile).line("advisoryLock");
    RunResult r = node.run({"-q"});
    EXPECT_EQ(c.exitCode, r.exitCode);
    std::string path = c.lockFile;
    // "$configDir" has 10 characters, and 11 drops the slash too:
    // "$configDir/no/such/dir/movra.lck" becomes "no/such/dir/movra.lck", which node.path() places
    // below the node's directory. /dev/full is absolute and stays as it is.
    if (path.rfind("$configDir", 0) == 0) path = node.path(path.substr(11));
    char expected[512];
    std::snprintf(expected, sizeof expected, c.err.c_str(), path.c_str());
    EXPECT_EQ(expected, r.err);
  }
}

TEST(FrameTest, ExclusiveLock) {
  Node node;
  // Without advisoryLock the existence of the file is the lock, so a run must create it anew and
  // remove it at the end.
  node.line("lockFile $configDir/movra.lck");
  std::string lockPath = node.path("movra.lck");

  EXPECT_EQ(0, node.run({"-q"}).exitCode);
  EXPECT_FALSE(fs::exists(lockPath));

  // A lock file left by a crashed run stops every run until the sysop removes it.
  writeFile(lockPath, "left behind");
  auto logBefore = node.log();
  // The time is compared as well as the content, since a rewrite with the same bytes would go
  // unnoticed otherwise.
  const auto before = std::filesystem::last_write_time(lockPath);
  RunResult r = node.run({"-q", "toss"});
  EXPECT_EQ(73, r.exitCode);
  EXPECT_EQ("cannot create new lock file: " + lockPath +
                "\nlock file probably used by another process! exit...\n",
            r.err);
  EXPECT_EQ("left behind", readFile(lockPath));
  EXPECT_EQ(before, std::filesystem::last_write_time(lockPath));
  EXPECT_EQ(logBefore, node.log());
}

}  // namespace
}  // namespace movra_test
