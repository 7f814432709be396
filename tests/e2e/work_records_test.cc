// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The work records that runs leave: `movra status` lists what dead runs left unfinished, and a
// record that names a path outside the node's directories is refused and kept aside, never acted
// on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// A process id no process has: the run that left the record is over.
constexpr char kDeadPid[] = "2147483000";
// Follows the job-PID-N pattern that the status patterns below expect. The first test leaves a
// second record under the same dead process id, so it ends that name in -1.
const std::string kRecordName = std::string("job-") + kDeadPid + "-0";

// A work record as a run writes it (docs/interrupted-runs.md). As it stands: a toss of
// NODELIST.Z12 ("hello") from the inbound into NODELIST whose run died before placing it.
struct Record {
  // The kind of work. The tests below use 0 for a hatch, 1 for a toss, 2 for a pass-on and 3 for a
  // send; 7 stands for a kind that must be refused.
  std::string mode = "1";
  // Written even when empty. A pass-on leaves it empty, and status then reports the area as null
  // in JSON, whatever the Area line of the TIC says.
  std::string area = "NODELIST";
  std::string tic;  // no line when empty
  std::string source, destination, forward, annfile;
  // Size and Crc belong to the five bytes "hello" that NodeWithRecords puts into the inbound: the
  // CRC-32 of "hello" is 3610A686. Whoever changes that content must change both values here.
  std::vector<std::string> ticLines = {"File NODELIST.Z12", "Area NODELIST", "Size 5",
                                       "Crc 3610A686", "From 2:5020/2"};
  std::vector<std::string> done;
  std::vector<std::string> links;  // "ADDRESS TICNAME": chosen, with the TIC as accepted
  // Reaches the text only if links is filled too, because text() returns before the S lines when
  // there are no links.
  std::vector<std::string> served;

  // Writes the record in the order of a run's progress: what the job is, then "begin", then the
  // steps done, then the links chosen. Cutting the text short at a later point therefore gives the
  // record of a run that died there.
  std::string text() const {
    std::string t = std::string("movra work 1\npid ") + kDeadPid + "\nmode " + mode + "\n";
    t += "area " + area + "\n";
    if (!tic.empty()) t += "tic " + tic + "\nticid 0 0 0 0\n";
    t += "source " + source + "\ndestination " + destination + "\nforward " + forward + "\n";
    if (!annfile.empty()) t += "annfile " + annfile + "\n";
    for (const std::string& l : ticLines) t += "T " + l + "\n";
    t += "begin\n";
    for (const std::string& step : done) t += "done " + step + "\n";
    // Without links the record stops after the finished steps, like that of a run that died before
    // it chose whom to serve. The closing "links" line must be missing too, or the record would
    // claim a finished choice of nobody.
    if (links.empty()) return t;
    for (const std::string& l : ticLines) t += "F " + l + "\n";
    for (const std::string& l : links) t += "L " + l + "\n";
    t += "links\n";
    for (const std::string& s : served) t += "S " + s + "\n";
    return t;
  }
};

// Our 2:5020/1; 2:5020/2 sends NODELIST, 2:5020/3 and 3:100/1 get it. Beside the node, a tree
// of the sysop's own files that no record may reach.
struct NodeWithRecords {
  // Lays out a node on which the plain toss record can be finished: the source waits in the
  // inbound, and the area and outbound directories exist. Tests may still add configuration lines
  // before their first run.
  NodeWithRecords() {
    node.line("  ticPassword pwa")
        .line("Link 2:5020/3")
        .line("Link 3:100/1")
        .line("outbound $configDir/out")
        .line("screenLogLevels \"\"")
        .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3 3:100/1");
    fs::create_directories(node.path("out"));
    fs::create_directories(node.path("files/nodelist"));
    writeFile(node.path("in/NODELIST.Z12"), "hello");
    // Same file name as in the inbound but other content, so a hostile path differs from a good
    // one in its directory and not in its name.
    writeFile(outside.file("secret/NODELIST.Z12"), "secret");
    writeFile(outside.file("notes.txt"), "the sysop's notes\n");
  }

  // The preferred separator is a wide character on Windows, so it is turned into a one-character
  // std::string here to be joined with the other paths.
  static std::string sep() { return std::string(1, fs::path::preferred_separator); }
  // Ends with a separator, so callers append a record name directly.
  std::string workDir() const { return node.path("busy/busy.mvr.work") + sep(); }

  // The unharmed toss that the tests start from and alter. Destination and forward are the same
  // path because the area keeps the file and the links are sent that copy.
  Record toss() const {
    Record r;
    r.source = node.path("in/NODELIST.Z12");
    r.destination = r.forward = node.path("files/nodelist/NODELIST.Z12");
    return r;
  }

  // Writes `record` into the work directory as `name`, last written `age` seconds ago.
  void leave(const std::string& name, const Record& record, int age = 0) {
    // The write has to come first: it sets the modification time to now, which the next call then
    // moves back. Status shows the age from that time, so an age of 7300 reads as 2h01m.
    writeFile(workDir() + name, record.text());
    fs::last_write_time(workDir() + name,
                        fs::file_time_type::clock::now() - std::chrono::seconds(age));
  }

  // What a record may reach in the node: a refused record changes none of it.
  std::string nodeFiles() const {
    // The log and the work directory are left out on purpose: a refusal writes a log line and
    // renames the record, so their fingerprints would differ even when nothing was acted on.
    std::string all;
    for (const char* dir : {"in", "files", "pass", "out"}) all += treeFingerprint(node.path(dir));
    return all;
  }

  Node node;
  ScopedTempDir outside;
};

class WorkRecordsTest : public ::testing::Test {
 protected:
  // Must stay declared before node_, which is a reference into it; members are initialized in the
  // order of their declaration.
  NodeWithRecords site_;
  Node& node_ = site_.node;
};

TEST_F(WorkRecordsTest, StatusListsTheWorkDeadRunsLeft) {
  // A real toss that dies (exit 70) before it serves 3:100/1: its outbound cannot be made.
  writeFile(node_.path("out.003"), "");
  node_.receive("in", "a.tic", "NODELIST.Z12", "hello", "NODELIST", "From 2:5020/2\r\nPw pwa\r\n");
  // 3:100/1 is in another zone than our 2:5020/1, so its outbound is out.003, where an empty file
  // now blocks the directory. 2:5020/3 uses plain out and gets served, which leaves 3:100/1 alone
  // in the list below.
  ASSERT_EQ(70, node_.run({"-q", "toss"}).exitCode);
  // A send and a pass-on left by a run killed two hours ago.
  Record send = site_.toss();
  send.mode = "3";
  // A send starts from a file that already lies in the area, so its source is the area's copy and
  // not a file in the inbound.
  send.source = send.destination = send.forward;
  // With all these steps done, serving the link is the only work left.
  send.done = {"placed", "described", "announced", "commands", "saved", "reported"};
  send.links = {"2:5020/3 0badcafe"};
  site_.leave(kRecordName, send, 7300);
  Record passOn = site_.toss();
  passOn.mode = "2";
  passOn.area = "";
  // The source path still ends in NODELIST.Z12, so the F.ZIP expected below shows that status
  // takes the file name from the File line of the TIC.
  passOn.ticLines = {"File F.ZIP", "Area OTHER", "From 2:5020/2", "To 2:5020/3"};
  // For a pass-on the destination is the TIC in the link's outbound, and its name matches the TIC
  // name given in links.
  passOn.destination = node_.path("out/0000f00d.tic");
  passOn.links = {"2:5020/3 0000f00d"};
  site_.leave("job-" + std::string(kDeadPid) + "-1", passOn, 7300);

  RunResult text = node_.run({"-q", "status"});
  ASSERT_EQ(0, text.exitCode) << text.err;
  EXPECT_NE(std::string::npos, text.out.find("\nUnfinished work: 3\n")) << text.out;
  // The real toss has a process id and an age that the test cannot know, hence a pattern; the two
  // records left by hand have fixed names.
  EXPECT_TRUE(std::regex_search(
      text.out, std::regex("  toss NODELIST.Z12 in NODELIST, left [0-9]s ago \\(job-\\d+-\\d+\\)\n"
                           "    to serve: 3:100/1\n")))
      << text.out;
  // 7300 seconds are 2 hours, 1 minute and 40 seconds, and the seconds are dropped. The text stays
  // 2h01m until 7320 seconds, which gives a slow machine about 20 seconds of room.
  EXPECT_NE(std::string::npos, text.out.find("  send NODELIST.Z12 in NODELIST, left 2h01m ago (" +
                                             kRecordName + ")\n    to serve: 2:5020/3\n"))
      << text.out;
  EXPECT_NE(std::string::npos,
            text.out.find("  pass-on F.ZIP, left 2h01m ago (job-" + std::string(kDeadPid) +
                          "-1)\n    to serve: 2:5020/3\n"))
      << text.out;
  EXPECT_EQ(std::string::npos, text.out.find("In progress")) << text.out;

  RunResult json = node_.run({"status", "--json"});
  ASSERT_EQ(0, json.exitCode) << json.err;
  EXPECT_TRUE(std::regex_search(
      json.out, std::regex("\\{\"kind\": \"toss\", \"record\": \"job-\\d+-\\d+\", \"pid\": \\d+, "
                           "\"file\": \"NODELIST.Z12\", \"area\": \"NODELIST\", \"links\": "
                           "\\[\"3:100/1\"\\], \"age\": [0-9], \"state\": \"waiting\", "
                           "\"problem\": null\\}")))
      << json.out;
  // The age pattern accepts 7300 to 7309 seconds, so this check has less room for a slow run than
  // the 2h01m of the text output.
  EXPECT_TRUE(std::regex_search(
      json.out, std::regex("\\{\"kind\": \"pass-on\", \"record\": \"job-2147483000-1\", \"pid\": "
                           "2147483000, \"file\": \"F.ZIP\", \"area\": null, \"links\": "
                           "\\[\"2:5020/3\"\\], \"age\": 730\\d, \"state\": \"waiting\", "
                           "\"problem\": null\\}")))
      << json.out;
  EXPECT_TRUE(std::regex_search(json.out, std::regex("\\{\"kind\": \"send\", \"record\": "
                                                     "\"job-2147483000-0\", .*\"state\": "
                                                     "\"waiting\", \"problem\": null\\}")))
      << json.out;
  EXPECT_TRUE(std::regex_search(json.out, std::regex("\n  \"inProgress\": \\[\\]\n\\}\n$")))
      << json.out;
  // Status only reports: the record must still be there for the next toss to finish.
  EXPECT_TRUE(fs::exists(site_.workDir() + kRecordName)) << "status changes nothing";
}

TEST_F(WorkRecordsTest, StatusListsAnAnnouncementThatWaitsToBePosted) {
  // The report area cannot be made: a file stands where its directory goes.
  node_.line("EchoArea ANNOUNCE $configDir/msg/announce").line("announceArea ANNOUNCE");
  writeFile(node_.path("msg/announce"), "");
  node_.receive("in", "a.tic", "NODELIST.Z12", "hello", "NODELIST", "From 2:5020/2\r\nPw pwa\r\n");
  // Posting the report is the only step that fails here. The toss's own record is completed and
  // gone, so status counts one piece of work, a separate announce record with no file and no
  // links.
  ASSERT_EQ(71, node_.run({"-q", "toss"}).exitCode);

  RunResult text = node_.run({"-q", "status"});
  ASSERT_EQ(0, text.exitCode) << text.err;
  EXPECT_TRUE(std::regex_search(
      text.out, std::regex("\nUnfinished work: 1\n  announcement in ANNOUNCE, left [0-9]s ago "
                           "\\(announce-\\d+-\\d+\\)\n    to serve: none\n")))
      << text.out;
  RunResult json = node_.run({"status", "--json"});
  EXPECT_TRUE(std::regex_search(
      json.out, std::regex("\\{\"kind\": \"announcement\", \"record\": \"announce-\\d+-\\d+\", "
                           "\"pid\": \\d+, \"file\": null, \"area\": \"ANNOUNCE\", \"links\": "
                           "\\[\\], \"age\": [0-9], \"state\": \"waiting\", \"problem\": null\\}")))
      << json.out;
}

// Status has to give the refusal both before a toss has seen the record, under its own name, and
// after the toss has set it aside under the bad- name.
TEST_F(WorkRecordsTest, StatusShowsARefusedRecordAsSuch) {
  Record r = site_.toss();
  r.source = site_.outside.file("secret/NODELIST.Z12");
  site_.leave(kRecordName, r);
  const std::string why = "its source " + r.source + " lies outside the inbounds";
  RunResult before = node_.run({"-q", "status"});
  // The record's age is a few seconds at most, more on a loaded machine (under wine, say).
  std::string shown = std::regex_replace(before.out, std::regex("left \\d+s ago"), "left 0s ago");
  EXPECT_NE(std::string::npos,
            shown.find("Unfinished work: 1\n  toss NODELIST.Z12 in NODELIST, left 0s ago (" +
                       kRecordName + ")\n    refused: " + why + "\n"))
      << before.out;
  ASSERT_EQ(71, node_.run({"-q", "toss"}).exitCode);
  RunResult after = node_.run({"-q", "status", "--json"});
  EXPECT_NE(std::string::npos, after.out.find("\"record\": \"bad-" + kRecordName + "\""))
      << after.out;
  // JSON doubles each backslash, so the expected reason is escaped the same way: on Windows C:\x
  // becomes C:\\x. In the replacement text a backslash stands for itself; only $ is special there.
  EXPECT_NE(std::string::npos,
            after.out.find("\"state\": \"refused\", \"problem\": \"" +
                           std::regex_replace(why, std::regex("\\\\"), "\\\\") + "\"}"))
      << after.out;
}

// One row of the table below. The name labels failures, and arrange returns the exact words
// expected in the log after the record's path.
struct HostileRecord {
  const char* name;
  // Makes the record hostile (and lays out what it needs); returns why it is refused.
  std::function<std::string(Record&, Node&, const ScopedTempDir& outside)> arrange;
};

TEST_F(WorkRecordsTest, ARecordNamingAnythingOutsideIsKeptAsideAndNeverActedOn) {
  // Two steps up lead from the inbound to the directory that holds the node's own root.
  const std::string up = std::string("..") + NodeWithRecords::sep() + ".." + NodeWithRecords::sep();
  const std::vector<HostileRecord> cases = {
      {"source out of the inbound by ..",
       [&](Record& r, Node& n, const ScopedTempDir& o) {
         // With the node in /tmp/A and the other tree in /tmp/B this gives
         // /tmp/A/in/../../B/secret/NODELIST.Z12. The text begins with the inbound's path, yet it
         // names a file in B, so comparing the beginnings of paths would not catch it.
         r.source = n.path("in") + NodeWithRecords::sep() + up + o.path().filename().string() +
                    NodeWithRecords::sep() + "secret" + NodeWithRecords::sep() + "NODELIST.Z12";
         return "its source " + r.source + " lies outside the inbounds";
       }},
      {"source elsewhere",
       [](Record& r, Node&, const ScopedTempDir& o) {
         r.source = o.file("secret/NODELIST.Z12");
         return "its source " + r.source + " lies outside the inbounds";
       }},
      {"source a symbolic link out of the inbound",
       [](Record& r, Node& n, const ScopedTempDir& o) {
         // The regular file has to go first, since a link cannot be made over an existing name.
         // The record's source stays unchanged and looks right; only following the link shows that
         // it leads out.
         fs::remove(n.path("in/NODELIST.Z12"));
         fs::create_symlink(o.file("secret/NODELIST.Z12"), n.path("in/NODELIST.Z12"));
         return "its source " + r.source + " lies outside the inbounds";
       }},
      {"source in a symbolically linked directory",
       [](Record& r, Node& n, const ScopedTempDir& o) {
         // Here the last part of the path is a regular file and the link is a directory above it,
         // so testing the file alone for being a link would miss it.
         fs::create_directory_symlink(o.file("secret"), n.path("in/sub"));
         r.source = n.path("in/sub/NODELIST.Z12");
         return "its source " + r.source + " lies outside the inbounds";
       }},
      {"received TIC elsewhere",
       [](Record& r, Node&, const ScopedTempDir& o) {
         r.tic = o.file("notes.txt");
         return "its tic " + r.tic + " lies outside the inbounds";
       }},
      {"destination elsewhere",
       [](Record& r, Node&, const ScopedTempDir& o) {
         r.destination = o.file("secret/NODELIST.Z12");
         return "its destination " + r.destination +
                " lies outside the directory of file area NODELIST";
       }},
      {"destination in another directory of the node",
       [](Record& r, Node& n, const ScopedTempDir&) {
         // Lying inside the node is not enough: a toss may place its file only in the directory of
         // the record's own area.
         r.destination = n.path("pass/NODELIST.Z12");
         return "its destination " + r.destination +
                " lies outside the directory of file area NODELIST";
       }},
      {"forward elsewhere, the file placed",
       [](Record& r, Node& n, const ScopedTempDir& o) {
         // The record says the file is placed, so the file is moved to where that step would have
         // put it. This leaves the forward path as the one thing wrong.
         fs::rename(n.path("in/NODELIST.Z12"), n.path("files/nodelist/NODELIST.Z12"));
         r.done = {"placed", "described"};
         r.forward = o.file("secret/NODELIST.Z12");
         return "its forward " + r.forward +
                " lies outside the directory of file area NODELIST and the passthrough directory";
       }},
      {"a link's TIC file name climbs out",
       [&](Record& r, Node&, const ScopedTempDir&) {
         // The TIC name is meant to be a bare file name; this one is ../../x, written with the
         // system's separator.
         r.links = {"2:5020/3 " + up + "x"};
         return "its TIC file name " + up + "x for 2:5020/3: holds a path separator or a drive";
       }},
      {"file name with a separator",
       [](Record& r, Node&, const ScopedTempDir&) {
         // A forward slash is used on every system here, so it must count as a separator on
         // Windows too.
         r.ticLines[0] = "File ../NODELIST.Z12";
         return std::string("its file name ../NODELIST.Z12: holds a path separator or a drive");
       }},
      {"announcement list that is the sysop's file",
       [](Record& r, Node&, const ScopedTempDir& o) {
         // Unlike the other paths, this one is refused for what the file is and not for where it
         // lies; the expected reason names no directory.
         r.annfile = o.file("notes.txt");
         return "its annfile " + r.annfile + " is not an announcement list";
       }},
      {"pass-on into another directory",
       [](Record& r, Node&, const ScopedTempDir& o) {
         // The TIC name agrees with the one in links, so the directory is all that is wrong. The
         // reason names 2:5020/3 because each link has its own outbound directory.
         r.mode = "2";
         r.area = "";
         r.destination = o.file("secret/0000f00d.tic");
         r.links = {"2:5020/3 0000f00d"};
         return "its destination " + r.destination +
                " lies outside the outbound directory of 2:5020/3";
       }},
      {"send of a file outside the area",
       [](Record& r, Node&, const ScopedTempDir& o) {
         r.mode = "3";
         r.source = o.file("secret/NODELIST.Z12");
         // The same finished steps as in the send of the status test, so the source outside the
         // area is the only difference that matters.
         r.done = {"placed", "described", "announced", "commands", "saved", "reported"};
         r.links = {"2:5020/3 0badcafe"};
         return "its source " + r.source + " lies outside the directory of file area NODELIST";
       }},
      {"hatch of another file than the one hatched",
       [](Record& r, Node&, const ScopedTempDir& o) {
         r.mode = "0";
         r.source = o.file("secret/NODELIST.Z12");
         return "its source " + r.source + " is not the file hatched";
       }},
      {"unknown kind of work",
       [](Record& r, Node&, const ScopedTempDir&) {
         r.mode = "7";
         return std::string("its mode 7 is unknown");
       }},
  };
  for (const HostileRecord& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own node and its own outside tree, since arrange may move files or make
    // links and a refused record stays behind in the work directory.
    NodeWithRecords fresh;
    Record r = fresh.toss();
    std::string why;
    try {
      why = c.arrange(r, fresh.node, fresh.outside);
    } catch (const fs::filesystem_error& e) {
      // A case that cannot be set up is passed over by hand, because GTEST_SKIP would return from
      // the test and drop the cases after it.
      std::printf("[ SKIPPED  ] %s: %s\n", c.name, e.what());  // no symbolic links here
      continue;
    }
    fresh.leave(kRecordName, r);
    // Both fingerprints are taken after arrange has done its part, so they cover only what the run
    // changes.
    const std::string outside = treeFingerprint(fresh.outside.path());
    const std::string inside = fresh.nodeFiles();
    RunResult run = fresh.node.run({"-q", "toss"});
    EXPECT_EQ(71, run.exitCode) << run.err;
    const std::string record = fresh.workDir() + kRecordName;
    const std::string aside = fresh.workDir() + "bad-" + kRecordName;
    EXPECT_TRUE(fresh.node.logged("9 Refusing the work record " + record + ": " + why +
                                  "; it is kept as " + aside));
    EXPECT_FALSE(fs::exists(record));
    // The record is kept byte for byte, so the sysop can see what it asked for.
    EXPECT_EQ(r.text(), readFile(aside));
    EXPECT_EQ(outside, treeFingerprint(fresh.outside.path()));
    EXPECT_EQ(inside, fresh.nodeFiles());
    // Kept aside, it is no later run's work.
    EXPECT_EQ(0, fresh.node.run({"-q", "toss"}).exitCode);
    EXPECT_TRUE(fs::exists(aside));
  }
}

// The record the table makes hostile, as it stands: finished as the run that left it would have.
TEST_F(WorkRecordsTest, TheRecordTheTableStartsFromIsFinished) {
  // Without this check the table would prove little: if the unaltered record were refused too, a
  // refusal there could not be put down to the one thing each case alters.
  site_.leave(kRecordName, site_.toss());
  RunResult run = node_.run({"-q", "toss"});
  EXPECT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ("hello", readFile(node_.path("files/nodelist/NODELIST.Z12")));
  // The flow file is named after net and node in hexadecimal: 5020 is 139c and 3 is 0003, so this
  // is the one for 2:5020/3.
  EXPECT_NE(std::string::npos, readText(node_.path("out/139c0003.flo")).find("NODELIST.Z12"));
  // Finished work leaves no record, neither under its own name nor as work for a later run.
  EXPECT_FALSE(fs::exists(site_.workDir() + kRecordName));
}

}  // namespace
}  // namespace movra_test
