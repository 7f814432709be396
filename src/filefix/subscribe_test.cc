// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/subscribe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "corvane/config_lookup.h"
#include "corvane/strings.h"
#include "filefix/access.h"
#include "message_node.h"
#include "test_platform.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using movra_test::readFile;
using movra_test::writeFile;

// The link 2:5020/2 of the node sees group A; one area of every kind the access rules tell apart.
const char* const kAreas =
    "  accessGroups A\n"
    "Link 2:5020/3\n"
    "Link 2:5020/4\n"
    "FileArea OPEN1 passthrough 2:5020/3\n"
    "FileArea LINKED passthrough 2:5020/2 -noExport 2:5020/3\n"
    "FileArea HIDDEN passthrough -hidden\n"
    "FileArea GROUPB passthrough -g B 2:5020/3\n"
    "FileArea GROUPA passthrough -g A\n"
    "FileArea RESTR passthrough -restricted\n"
    "FileArea MAND passthrough -restricted 2:5020/2 -mandatory\n"
    "FileArea MANDOPEN passthrough 2:5020/4 2:5020/2 -mandatory -noImport\n";

// Fixture for running robot requests as link 2:5020/2 against a real configuration file. A test
// calls load() first, because link(), area() and the request's sender all come from the
// configuration it reads. After that, add() and remove() hand one request line to the robot, and
// the test compares the reply with up to three other results: the bytes of the file on disk, the
// subscription in memory, and the newest log lines. The file and the memory are changed by
// separate code, so one can be right while the other is not.
class SubscribeTest : public movra_test::MessageNodeTest {
 protected:
  void load(const std::string& lines) {
    MessageNodeTest::load(lines);
    // Set only after the base class has loaded the configuration, since link() refers into it.
    request_.origAddr = link().address;
  }
  // The node's own lines declare 2:5020/2 before the test's lines are appended, so it is the first
  // link. This is also why a test's text may open with indented keywords such as accessGroups:
  // they continue that link's definition.
  corvane::Link& link() { return config_->links[0]; }
  const corvane::FileArea& area(const std::string& name) {
    // The lookup result is dereferenced unchecked, so `name` must be an area of the loaded
    // configuration.
    return *corvane::getFileArea(*config_, name);
  }
  // Looks at memory only; what the file says is checked through config() or reread().
  bool subscribed(const std::string& name) { return findSubscriber(area(name), link()); }
  std::string config() { return readFile(dir_.file("c.conf")); }
  // The main file as load() wrote it, with `lines` after the node's own lines.
  static std::string configWith(const std::string& lines) {
    // This text has to match the node lines the base class writes, byte for byte, or the
    // whole-file comparison fails.
    return "address 2:5020/1 2:5020/1.5\nsysopName \"Jane Sysop\"\noriginLine \"Test Node\"\n"
           "Link 2:5020/2\n  name \"Ivan Link\"\n" +
           lines;
  }
  std::string add(const std::string& line) { return subscribe(*robot_, link(), request_, line); }
  std::string remove(const std::string& line) {
    return unsubscribe(*robot_, link(), request_, line);
  }
  // Reads the configuration again, as the next start will.
  std::unique_ptr<corvane::Config> reread() {
    std::unique_ptr<corvane::Config> again;
    std::string err;
    // EXPECT and not ASSERT, because an ASSERT macro returns without a value and so cannot be used
    // in a function that returns one.
    EXPECT_EQ(corvane::ConfigStatus::kOk, corvane::readConfig(dir_.file("c.conf"), &again, &err))
        << err;
    return again;
  }

  corvane::Message request_;
};

// `text` with `from` replaced by `to` once, where it must be.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced. If `from` is absent the expectation fails and the text
  // comes back unchanged, so a mistyped line shows up here and not just as a puzzling file
  // difference.
  size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST_F(SubscribeTest, AddOpenAreaAppendsTheAddressToItsLineOnly) {
  load(kAreas);
  const std::string before = config();
  EXPECT_EQ("OPEN1 Added\r", add("+OPEN1"));
  // The whole file is compared, so a change to any other line would fail as well. The line has no
  // comment, so the address goes to its very end.
  EXPECT_EQ(replaced(before, "FileArea OPEN1 passthrough 2:5020/3\n",
                     "FileArea OPEN1 passthrough 2:5020/3 2:5020/2\n"),
            config());
  EXPECT_TRUE(subscribed("OPEN1"));
  EXPECT_EQ("8 FileFix: 2:5020/2 subscribed to OPEN1", logLines().back());
  // Kept in a variable because the area and the link looked up below both belong to this
  // configuration.
  auto again = reread();
  EXPECT_TRUE(findSubscriber(*corvane::getFileArea(*again, "OPEN1"), again->links[0]));

  // A line without "+" is taken whole; the name matches without regard to case.
  EXPECT_EQ("GROUPA Added\r", add("groupa"));
  EXPECT_TRUE(subscribed("GROUPA"));
}

TEST_F(SubscribeTest, AddWithAStarAnswersForEveryVisibleArea) {
  load(kAreas);
  const std::string before = config();
  // Replies follow the order of the areas in the configuration. HIDDEN is added because
  // subscribe() treats kHidden like kOpen, while MAND and MANDOPEN are refused because an existing
  // mandatory subscription overrides the plain rights.
  EXPECT_EQ(
      "OPEN1 Added\r"
      "LINKED Already linked\r"
      "HIDDEN Added\r"
      "GROUPB No access\r"
      "GROUPA Added\r"
      "RESTR No access\r"
      "MAND Link is not possible\r"
      "MANDOPEN Link is not possible\r",
      add("+*"));
  // Three of the eight area lines may change; the linked, denied and mandatory ones must stay as
  // they were.
  std::string expected = before;
  for (const char* line :
       {"FileArea OPEN1 passthrough 2:5020/3", "FileArea HIDDEN passthrough -hidden",
        "FileArea GROUPA passthrough -g A"}) {
    expected = replaced(expected, std::string(line) + "\n", std::string(line) + " 2:5020/2\n");
  }
  EXPECT_EQ(expected, config());
  // The first three were joined by this request, the last three were subscribed from the start and
  // must remain so.
  for (const char* name : {"OPEN1", "HIDDEN", "GROUPA", "LINKED", "MAND", "MANDOPEN"}) {
    EXPECT_TRUE(subscribed(name)) << name;
  }
  for (const char* name : {"GROUPB", "RESTR"}) EXPECT_FALSE(subscribed(name)) << name;
  auto log = logLines();
  // An ASSERT, because stepping back eight entries from the end of a shorter log would run past
  // its beginning.
  ASSERT_LE(8u, log.size());
  EXPECT_EQ((std::vector<std::string>{
                "8 FileFix: 2:5020/2 subscribed to OPEN1",
                "8 FileFix: 2:5020/2 already linked to LINKED",
                "8 FileFix: 2:5020/2 subscribed to HIDDEN",
                "8 FileFix: filearea GROUPB -- no access for 2:5020/2",
                "8 FileFix: 2:5020/2 subscribed to GROUPA",
                "8 FileFix: filearea RESTR -- no access for 2:5020/2",
                "8 FileFix: area MAND -- link is not possible for 2:5020/2",
                "8 FileFix: area MANDOPEN -- link is not possible for 2:5020/2",
            }),
            std::vector<std::string>(log.end() - 8, log.end()));

  // Everything is linked now: a second request changes nothing.
  add("+*");
  // The added areas now count as linked, so the request yields no edits and editAreaLines returns
  // before it opens the file.
  EXPECT_EQ(expected, config());
}

TEST_F(SubscribeTest, OneRewriteGivesWhatEditsOneByOneGive) {
  // 300 areas over the main file (LF) and an included one (CR LF, its last line without a line
  // end); some have a subscriber already.
  std::string areas = "Link 2:5020/3\ninclude more.conf\n";
  std::string more;
  // Odd numbers go to the included file and even ones to the main file; multiples of three start
  // with 2:5020/3. So A3 is in more.conf with a subscriber, and A4 is in c.conf without one.
  for (int i = 0; i < 300; ++i) {
    std::string line =
        "FileArea A" + std::to_string(i) + " passthrough" + (i % 3 ? "" : " 2:5020/3");
    if (i % 2) {
      more += line + "\r\n";
    } else {
      areas += line + "\n";
    }
  }
  more += "FileArea LASTONE passthrough";
  writeFile(dir_.file("more.conf"), more);
  load(areas);
  // A copy edited area by area, as a request for each area alone would edit it.
  fs::create_directories(dir_.file("one"));
  // Both copies are taken before any edit. The include line is relative, so the copied c.conf
  // leads to the copied more.conf and the two ways of editing do not touch each other's files.
  fs::copy_file(dir_.file("c.conf"), dir_.file("one/c.conf"));
  fs::copy_file(dir_.file("more.conf"), dir_.file("one/more.conf"));
  // Each call reads the configuration and writes one file for a single area. It leaves the
  // subscriptions in memory alone, so the robot request that follows still finds the areas in
  // their earlier state.
  auto editOneByOne = [&](const std::string& mask, EditAction action) {
    for (const corvane::FileArea& a : config_->fileAreas) {
      if (!corvane::patimat(a.name, mask)) continue;
      ASSERT_EQ(EditResult::kEditsMade,
                editAreaLine(*context_, dir_.file("one/c.conf"), a, link(), action));
    }
  };

  editOneByOne("*", EditAction::kAddLink);
  const std::string reply = add("+*");
  // Every reply line ends in one \r: 300 numbered areas and LASTONE make 301.
  EXPECT_EQ(301, std::count(reply.begin(), reply.end(), '\r'));
  EXPECT_EQ(0u, reply.find("A1 Added\rA3 Added\r"));  // the included file comes first
  EXPECT_NE(std::string::npos, reply.find("\rLASTONE Added\rA0 Added\rA2 Added\r"));
  EXPECT_EQ(readFile(dir_.file("one/c.conf")), config());
  EXPECT_EQ(readFile(dir_.file("one/more.conf")), readFile(dir_.file("more.conf")));
  EXPECT_NE(std::string::npos, config().find("\nFileArea A0 passthrough 2:5020/3 2:5020/2\n"));
  EXPECT_NE(
      std::string::npos,
      readFile(dir_.file("more.conf")).find("\nFileArea A5 passthrough 2:5020/2\r\nFileArea A7 "));
  // LASTONE had no line end; the rewrite gives it the CR LF used by the rest of its file.
  EXPECT_TRUE(
      readFile(dir_.file("more.conf")).ends_with("\nFileArea LASTONE passthrough 2:5020/2\r\n"));

  editOneByOne("A1*", EditAction::kRemoveLink);
  const std::string removed = remove("-A1*");
  // The mask matches A1, A10 to A19 and A100 to A199: 1 + 10 + 100 = 111.
  EXPECT_EQ(111, std::count(removed.begin(), removed.end(), '\r'));
  EXPECT_EQ(readFile(dir_.file("one/c.conf")), config());
  EXPECT_EQ(readFile(dir_.file("one/more.conf")), readFile(dir_.file("more.conf")));
  // 12 is a multiple of three, so A12 had 2:5020/3 from the start, and only the robot's addition
  // is taken off again.
  EXPECT_NE(std::string::npos, config().find("\nFileArea A12 passthrough 2:5020/3\n"));
}

TEST_F(SubscribeTest, RefusedAddsLeaveTheFileAlone) {
  // The keyword stands before kAreas so that it still belongs to link 2:5020/2. With it
  // subscribe() skips forwardRequest, and an unknown name goes straight to "Not found".
  load("  denyForwardRequests\n" + std::string(kAreas));
  const std::string before = config();
  struct Case {
    const char* line;
    const char* reply;
    const char* log;
  } cases[] = {
      {"+GROUPB", "GROUPB No access\r", "8 FileFix: filearea GROUPB -- no access for 2:5020/2"},
      {"+RESTR", "RESTR No access\r", "8 FileFix: filearea RESTR -- no access for 2:5020/2"},
      {"+MAND", "MAND Link is not possible\r",
       "8 FileFix: area MAND -- link is not possible for 2:5020/2"},
      {"+LINKED", "LINKED Already linked\r", "8 FileFix: 2:5020/2 already linked to LINKED"},
      {"+NOSUCH", "NOSUCH Not found\r", "8 FileFix: filearea NOSUCH is not found"},
      {"NO*SUCH", "NO*SUCH Not found\r", "8 FileFix: filearea NO*SUCH is not found"},
  };
  // None of these requests produces an edit, so the file must stay identical after each one, not
  // just at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.reply, add(c.line));
    EXPECT_EQ(c.log, logLines().back());
    EXPECT_EQ(before, config());
  }
  EXPECT_FALSE(subscribed("GROUPB"));
  EXPECT_FALSE(subscribed("RESTR"));
}

TEST_F(SubscribeTest, AnUnknownAreaWithoutUplinksIsNotFound) {
  load(kAreas);
  const std::string before = config();
  // Forwarding is allowed for this link, so forwardRequest is asked. With no uplink configured its
  // result adds no reply line, and the empty reply turns into "Not found".
  EXPECT_EQ("NOSUCH Not found\r", add("+NOSUCH"));
  EXPECT_EQ("8 FileFix: filearea NOSUCH is not found", logLines().back());
  EXPECT_EQ(before, config());
}

TEST_F(SubscribeTest, RemoveTakesTheAddressAndItsOptionsOff) {
  load(kAreas);
  const std::string before = config();
  EXPECT_EQ("LINKED Unlinked\r", remove("-LINKED"));
  // -noExport belongs to the address before it and goes with it; 2:5020/3 after it stays.
  EXPECT_EQ(replaced(before, "FileArea LINKED passthrough 2:5020/2 -noExport 2:5020/3\n",
                     "FileArea LINKED passthrough 2:5020/3\n"),
            config());
  EXPECT_FALSE(subscribed("LINKED"));
  EXPECT_EQ("8 FileFix: 2:5020/2 unlinked from LINKED", logLines().back());
  EXPECT_FALSE(findSubscriber(*corvane::getFileArea(*reread(), "LINKED"), reread()->links[0]));
}

TEST_F(SubscribeTest, RemoveAnswers) {
  load(kAreas);
  const std::string before = config();
  struct Case {
    const char* line;
    const char* reply;
    // Denied and hidden areas are logged but not named in the reply, so the empty reply then adds
    // the "not found" entry and two lines are expected. A lone "-" gives an empty mask, hence the
    // reply that starts with a space.
    std::vector<std::string> log;  // the request's last log lines
  } cases[] = {
      {"-OPEN1", "OPEN1 Not linked\r", {"8 FileFix: area OPEN1 is not linked to 2:5020/2"}},
      // With a "*" the areas the link is not in say nothing, and nothing else matched.
      {"-OPEN*", "OPEN* Not found\r", {"8 FileFix: area OPEN* is not found"}},
      {"-MANDOPEN",
       "MANDOPEN Unlink is not possible\r",
       {"8 FileFix: area MANDOPEN -- unlink is not possible for 2:5020/2"}},
      {"-RESTR",
       "RESTR Not found\r",
       {"8 FileFix: area RESTR -- no access for 2:5020/2", "8 FileFix: area RESTR is not found"}},
      {"-HIDDEN",
       "HIDDEN Not found\r",
       {"8 FileFix: area HIDDEN -- no access for 2:5020/2", "8 FileFix: area HIDDEN is not found"}},
      {"-NOSUCH", "NOSUCH Not found\r", {"8 FileFix: area NOSUCH is not found"}},
      {"-", " Not found\r", {"8 FileFix: area  is not found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.reply, remove(c.line));
    auto log = logLines();
    ASSERT_LE(c.log.size(), log.size());
    EXPECT_EQ(c.log, std::vector<std::string>(log.end() - static_cast<ptrdiff_t>(c.log.size()),
                                              log.end()));
    EXPECT_EQ(before, config());
  }

  // A tear line is no command: no reply, no log, no change.
  const size_t logged = logLines().size();
  // Without its first character the line is "--", which still starts with "-", so unsubscribe()
  // returns before it looks at any area.
  EXPECT_EQ("", remove("---"));
  EXPECT_EQ(logged, logLines().size());

  // Open areas are silent under a "*", and denied or hidden ones only reach the log. That leaves
  // the one real unlink and the two mandatory refusals.
  EXPECT_EQ("LINKED Unlinked\rMAND Unlink is not possible\rMANDOPEN Unlink is not possible\r",
            remove("-*"));
  EXPECT_EQ(replaced(before, "LINKED passthrough 2:5020/2 -noExport 2:5020/3",
                     "LINKED passthrough 2:5020/3"),
            config());
}

// In a restricted area nobody joins through the robot, and only a -noMandatory subscription
// may be left.
TEST_F(SubscribeTest, RestrictedAreaCanBeLeftOnlyWithoutMandatory) {
  load(std::string(kAreas) +
       "FileArea RFREE passthrough -restricted 2:5020/2 -noMandatory\n"
       "FileArea RBOUND passthrough -restricted 2:5020/2\n");
  EXPECT_EQ("RESTR No access\r", add("+RESTR"));
  // RBOUND carries no -mandatory of its own: being restricted is enough to bind the subscriber,
  // and -noMandatory on RFREE lifts that.
  EXPECT_EQ("RBOUND Unlink is not possible\r", remove("-RBOUND"));
  EXPECT_TRUE(subscribed("RBOUND"));
  EXPECT_EQ("RFREE Unlinked\r", remove("-RFREE"));
  EXPECT_FALSE(subscribed("RFREE"));
}

TEST_F(SubscribeTest, TheLineInAnIncludedFile) {
  // The area's line is the first of the included file: the edit starts there, in that file.
  writeFile(dir_.file("areas/inc.conf"),
            "FileArea INC passthrough 2:5020/3\nFileArea NEXT passthrough\n");
  load("include areas/inc.conf\nLink 2:5020/3\nFileArea MAIN passthrough\n");
  const std::string before = config();
  EXPECT_EQ("INC Added\r", add("+INC"));
  EXPECT_EQ("FileArea INC passthrough 2:5020/3 2:5020/2\nFileArea NEXT passthrough\n",
            readFile(dir_.file("areas/inc.conf")));
  // Edits are grouped by the file that holds the line, so the main file is not rewritten for an
  // area it merely includes.
  EXPECT_EQ(before, config());
  EXPECT_EQ("INC Unlinked\r", remove("-INC"));
  EXPECT_EQ("FileArea INC passthrough 2:5020/3\nFileArea NEXT passthrough\n",
            readFile(dir_.file("areas/inc.conf")));
}

TEST_F(SubscribeTest, LineEndsAsTheFileHasThem) {
  writeFile(dir_.file("crlf.conf"), "FileArea CR passthrough\r\nFileArea CRLAST passthrough");
  load("include crlf.conf\nFileArea LAST passthrough # the end");
  // Two edits in one file, made in a single rewrite; CRLAST lacks a line end and receives the
  // file's CR LF.
  EXPECT_EQ("CR Added\rCRLAST Added\r", add("+CR*"));
  EXPECT_EQ("FileArea CR passthrough 2:5020/2\r\nFileArea CRLAST passthrough 2:5020/2\r\n",
            readFile(dir_.file("crlf.conf")));
  // The address goes before a comment at the end of the line, where the next run reads it.
  EXPECT_EQ("LAST Added\r", add("+LAST"));
  // The address is inserted after "passthrough", ahead of the blank before "#", so the spacing of
  // the comment survives. The last line also gains the missing \n.
  EXPECT_EQ(configWith("include crlf.conf\nFileArea LAST passthrough 2:5020/2 # the end\n"),
            config());
}

TEST_F(SubscribeTest, OnlyTheFirstLineOfAnAreaChanges) {
  load("FileArea TWICE passthrough\nFileArea OTHER passthrough\n");
  // A second line of the area, as a sysop may leave one behind (the reader refuses it at start).
  writeFile(dir_.file("c.conf"), config() + "FileArea twice passthrough\n");
  const std::string before = config();
  // Names are compared in lower case, so "twice" would match too, but the search stops once each
  // wanted area has its first line.
  EXPECT_EQ("TWICE Added\r", add("+TWICE"));
  EXPECT_EQ(
      replaced(before, "FileArea TWICE passthrough\n", "FileArea TWICE passthrough 2:5020/2\n"),
      config());
  EXPECT_EQ("TWICE Unlinked\r", remove("-TWICE"));
  EXPECT_EQ(before, config());
}

TEST_F(SubscribeTest, EditFailuresKeepTheSubscription) {
  load("FileArea ONE passthrough\nFileArea TWO passthrough\n");
  const std::string before = config();
  // No FileArea line for the area: nothing to change, silently; no configuration to read: a
  // failure.
  corvane::FileArea ghost;
  ghost.name = "GHOST";
  testing::internal::CaptureStderr();
  // A missing line is told only by the result, and an unreadable configuration only by the result
  // and the log; neither prints to stderr.
  EXPECT_EQ(EditResult::kEditLineMissing,
            editAreaLine(*context_, dir_.file("c.conf"), ghost, link(), EditAction::kAddLink));
  EXPECT_EQ(EditResult::kEditsNotWritten, editAreaLine(*context_, dir_.file("none.conf"),
                                                       area("ONE"), link(), EditAction::kAddLink));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(before, config());
  // The skip ends the test here, so the checks above still count where file modes have no effect.
  if (!movra_test::permissionBitsApply()) GTEST_SKIP() << "the file's mode does not bind us";

  // Read-only and not removed: the search for the line succeeds and the failure comes at the
  // write.
  ASSERT_EQ(0, chmod(dir_.file("c.conf").c_str(), 0444));
  testing::internal::CaptureStderr();
  // The subscriber is added in memory before the edit is tried, so the reply and this run's
  // subscription hold although the file keeps its old text.
  EXPECT_EQ("ONE Added\r", add("+ONE"));
  EXPECT_EQ("FileFix: cannot open config file " + dir_.file("c.conf") + " \n",
            testing::internal::GetCapturedStderr());
  EXPECT_TRUE(subscribed("ONE"));
  EXPECT_EQ(before, config());

  // Silences the message on stderr; the subscription is still made in memory.
  commandLine_.quiet = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ("TWO Added\r", add("+TWO"));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_TRUE(subscribed("TWO"));
}

TEST_F(SubscribeTest, PauseAndResume) {
  load("FileArea ONE passthrough 2:5020/2\nLink 2:5020/3\n");
  const std::string before = config();
  // The heading after the status line already shows the new state, because the list is built after
  // the switch. Only the start of the reply is compared, not the areas listed below it.
  const std::string paused = " System switched to passive\r\rPassive fileareas on 2:5020/2\r\r";
  const std::string active = " System switched to active\r\rActive fileareas on 2:5020/2\r\r";
  const std::string pausedConfig =
      replaced(before, "  name \"Ivan Link\"\n", "  pauseFlags 2\n  name \"Ivan Link\"\n");

  EXPECT_EQ(0u, pauseLink(*robot_, request_, link()).find(paused));
  EXPECT_EQ(2, link().pauseFlags);
  EXPECT_EQ(pausedConfig, config());
  EXPECT_EQ(2, reread()->links[0].pauseFlags);
  // Paused already: the same reply, nothing changed.
  EXPECT_EQ(0u, pauseLink(*robot_, request_, link()).find(paused));
  EXPECT_EQ(pausedConfig, config());

  EXPECT_EQ(0u, resumeLink(*robot_, request_, link()).find(active));
  EXPECT_EQ(0, link().pauseFlags);
  // Resuming sets the value to 0 and leaves the pauseFlags line in place, so the file does not
  // return to its first text.
  EXPECT_EQ(replaced(before, "  name \"Ivan Link\"\n", "  pauseFlags 0\n  name \"Ivan Link\"\n"),
            config());
  EXPECT_EQ(0u, resumeLink(*robot_, request_, link()).find(active));

  // When the configuration cannot be changed the command gets no reply.
  fs::remove(dir_.file("c.conf"));
  // The link is active at this point, so the pause needs a real change to the file. Had it been
  // paused already, the file would not be touched and the usual reply would come back.
  EXPECT_EQ("", pauseLink(*robot_, request_, link()));
  // The flag in memory must not change when the file could not be changed, or a repeated request
  // would take the link for paused already.
  EXPECT_EQ(0, link().pauseFlags);
}

}  // namespace
}  // namespace movra
