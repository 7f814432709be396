// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/lists.h"

#include <gtest/gtest.h>

#include "message_node.h"
#include "test_platform.h"

namespace movra {
namespace {

using movra_test::writeFile;
using namespace std::string_literals;

// Checks the replies that list file areas, return the help file and pass on the uplinks' file
// lists, comparing whole strings so that marks, padding, line ends and totals are all fixed. A
// test loads a configuration, sets the sender of the request where the list depends on it, calls
// one list function and then looks at the returned text and, where it matters, the log. Both
// fixtures take the first link of the loaded configuration, 2:5020/2, as the link that asks. Lines
// in replies end in CR, and a log line begins with its level character.
const char kLegend[] =
    "\r '+'  You are receiving files from this area.\r"
    " '*'  You can send files to this file echo.\r"
    " '&'  You can send and receive files.\r\r";

// The two inputs of a list are kept apart here: link() is the configured link, request_ carries
// the sender's address. link() reads the loaded configuration, so a test calls load() or
// loadNode() first.
class ListsTest : public movra_test::MessageNodeTest {
 protected:
  // The link 2:5020/2 sees groups A and P; it is subscribed to LINKEDBOTH (may send and
  // receive), SENDONLY (not sent the files), RECVONLY (its level is below the write level), to
  // a hidden area and to an area of a group it lacks.
  void loadNode(const std::string& extra = "") {
    // The text starts inside the block of 2:5020/2, so accessGroups belongs to that link and not
    // to 2:5020/3. `extra` goes last, which puts its areas at the end of every list.
    load(
        "  accessGroups A\n"
        "Link 2:5020/3\n"
        "publicGroups P\n"
        "FileArea LINKEDBOTH $configDir/f/1 -g A -d \"Both ways\" 2:5020/2 2:5020/3\n"
        "FileArea OPEN $configDir/f/2 -g P -d \"Open to all\" 2:5020/3\n"
        "FileArea NODESC $configDir/f/3\n"
        "FileArea SENDONLY $configDir/f/4 -d \"Send only\" 2:5020/2 -noExport\n"
        "FileArea RECVONLY $configDir/f/5 -writeLevel 5 -d \"Receive only\" 2:5020/2\n"
        "FileArea HIDDEN $configDir/f/6 -hidden -d \"Hidden\"\n"
        "FileArea HIDDENSUB $configDir/f/7 -hidden 2:5020/2\n"
        "FileArea STAFF $configDir/f/8 -g S -d \"Staff\" 2:5020/3\n"
        "FileArea STAFFSUB $configDir/f/9 -g S 2:5020/2\n"
        "FileArea STAFF.ONLY.LONGEST.NAME $configDir/f/10 -g S -d \"Not shown\"\n" +
        extra);
    // Subscriptions are looked up by the request's sender, so it has to be the link itself unless
    // a test wants the two to differ.
    request_.origAddr = link().address;
  }
  corvane::Link& link() { return config_->links[0]; }

  // The tests set only its origAddr; the other fields keep their defaults.
  corvane::Message request_;
};

TEST_F(ListsTest, AvailableList) {
  // Of the ten areas seven are shown: HIDDEN, STAFF and STAFF.ONLY.LONGEST.NAME are left out,
  // while HIDDENSUB and STAFFSUB appear because the sender is subscribed to them. The five with a
  // mark are the active ones. The longest name has 23 characters, so LINKEDBOTH gets 13 periods
  // (10 + 13) and OPEN gets 19 (4 + 19); an area without a description gets no periods.
  loadNode();
  // Periods run up to the longest name of all areas, shown or not.
  EXPECT_EQ(
      "Available fileareas for 2:5020/2\r\r"
      "& LINKEDBOTH ............. Both ways\r"
      "  OPEN ................... Open to all\r"
      "  NODESC\r"
      "* SENDONLY ............... Send only\r"
      "+ RECVONLY ............... Receive only\r"
      "& HIDDENSUB\r"
      "& STAFFSUB\r" +
          std::string(kLegend) + "7 areas available for 2:5020/2, 5 areas active\r",
      availableList(*context_, request_, link()));
  EXPECT_EQ("8 FileFix: list sent to 2:5020/2", logLines().back());
}

TEST_F(ListsTest, AvailableListWithANameAsLongAsTheLongest) {
  // The longest name has 7 characters: SHORT is filled up with two periods, and LONGEST with none,
  // which leaves the blanks on both sides of the periods next to each other.
  load(
      "FileArea SHORT $configDir/f/1 -d \"One\" 2:5020/2\n"
      "FileArea LONGEST $configDir/f/2 -d \"Two\"\n");
  request_.origAddr = link().address;
  EXPECT_EQ(
      "Available fileareas for 2:5020/2\r\r"
      "& SHORT .. One\r"
      "  LONGEST  Two\r" +
          std::string(kLegend) + "2 areas available for 2:5020/2, 1 areas active\r",
      availableList(*context_, request_, link()));
}

TEST_F(ListsTest, LinkedList) {
  loadNode();
  // With the last argument true each area carries its mark and the legend follows; OPEN and NODESC
  // are missing, as the sender is not subscribed to them.
  EXPECT_EQ(
      "\rActive fileareas on 2:5020/2\r\r"
      "& LINKEDBOTH\r"
      "* SENDONLY\r"
      "+ RECVONLY\r"
      "& HIDDENSUB\r"
      "& STAFFSUB\r" +
          std::string(kLegend) + "5 areas linked for 2:5020/2\r",
      linkedList(*context_, request_, link(), true));
  // With false the same areas come without marks or legend, and the total does not name the link.
  // This is the form that processRequest puts below the status table.
  EXPECT_EQ(
      "\rActive fileareas on 2:5020/2\r\r"
      " LINKEDBOTH\r"
      " SENDONLY\r"
      " RECVONLY\r"
      " HIDDENSUB\r"
      " STAFFSUB\r"
      "\r5 areas linked\r",
      linkedList(*context_, request_, link(), false));
  // Neither list logs: request processing does, for the linked command only.
  for (const std::string& line : logLines()) EXPECT_EQ(std::string::npos, line.find("FileFix"));
}

// The marks follow the subscription's own import right, as the toss does.
TEST_F(ListsTest, MarksFollowTheSubscriptionsImportRight) {
  // The link's importDefault applies only to the groups in defaultRightsGroups, here G. An option
  // on the subscription wins over it: IMPORT is in G, yet shows "&". DEFAULT has no option and
  // falls to "no", hence "+"; OTHERGROUP is in A, outside the default's reach, and keeps "&".
  load(
      "  importDefault no\n"
      "  defaultRightsGroups G\n"
      "FileArea NOIMPORT $configDir/f/1 -g A 2:5020/2 -noImport\n"
      "FileArea IMPORT $configDir/f/2 -g G 2:5020/2 -import\n"
      "FileArea DEFAULT $configDir/f/3 -g G 2:5020/2\n"
      "FileArea OTHERGROUP $configDir/f/4 -g A 2:5020/2\n");
  request_.origAddr = link().address;
  EXPECT_EQ(
      "\rActive fileareas on 2:5020/2\r\r"
      "+ NOIMPORT\r"
      "& IMPORT\r"
      "+ DEFAULT\r"
      "& OTHERGROUP\r" +
          std::string(kLegend) + "4 areas linked for 2:5020/2\r",
      linkedList(*context_, request_, link(), true));
}

TEST_F(ListsTest, PausedLinkIsPassiveAndReceivesNothing) {
  // -ignorePause stands before the subscriber, so this sixth area goes on sending to the link
  // during the pause.
  loadNode("FileArea IGNOREPAUSE $configDir/f/11 -ignorePause 2:5020/2\n");
  // The pause is set on the loaded link, not in the configuration text.
  link().pauseFlags = corvane::kFileEchoPause;
  // The pause takes away receiving, so "&" turns into "*" for LINKEDBOTH, HIDDENSUB and STAFFSUB.
  // SENDONLY had no receiving to lose, RECVONLY still shows "+", and IGNOREPAUSE keeps "&".
  EXPECT_EQ(
      "\rPassive fileareas on 2:5020/2\r\r"
      "* LINKEDBOTH\r"
      "* SENDONLY\r"
      "+ RECVONLY\r"
      "* HIDDENSUB\r"
      "* STAFFSUB\r"
      "& IGNOREPAUSE\r" +
          std::string(kLegend) + "6 areas linked for 2:5020/2\r",
      linkedList(*context_, request_, link(), true));
  // Position 0 means that the plain form opens with the passive heading too.
  EXPECT_EQ(0u, linkedList(*context_, request_, link(), false).find("\rPassive fileareas on "));
}

TEST_F(ListsTest, UnlinkedList) {
  loadNode();
  // NODESC has no group and OPEN is in the public group P, so the link may see both. HIDDEN and
  // the STAFF areas stay out of this list as they do out of the available one.
  EXPECT_EQ("Unlinked areas to 2:5020/2\r\r OPEN\r NODESC\r\r2 areas unlinked\r",
            unlinkedList(*context_, request_, link()));
  EXPECT_EQ("8 FileFix: unlinked fileareas list sent to 2:5020/2", logLines().back());
}

TEST_F(ListsTest, UnlinkedListWhenEverythingVisibleIsSubscribed) {
  // Each area drops out for a different reason: MINE is subscribed, HIDDEN is hidden, and STAFF
  // belongs to a group the link lacks. The heading and a total of 0 are still written.
  load(
      "FileArea MINE $configDir/f/1 2:5020/2\n"
      "FileArea HIDDEN $configDir/f/2 -hidden\n"
      "FileArea STAFF $configDir/f/3 -g S\n");
  request_.origAddr = link().address;
  EXPECT_EQ("Unlinked areas to 2:5020/2\r\r\r0 areas unlinked\r",
            unlinkedList(*context_, request_, link()));
}

TEST_F(ListsTest, ListsFollowTheRequestsSender) {
  // The request decides who is subscribed; the link decides what it may see.
  loadNode();
  // The sender becomes 2:5020/3, while link() stays 2:5020/2.
  request_.origAddr = config_->links[1].address;
  // The heading names the link, but the areas are those of 2:5020/3. STAFF is among them although
  // 2:5020/2 has no access to group S: a subscription is enough to be listed.
  EXPECT_EQ("\rActive fileareas on 2:5020/2\r\r LINKEDBOTH\r OPEN\r STAFF\r\r3 areas linked\r",
            linkedList(*context_, request_, link(), false));
}

// A sender configured as links that differ only in their domains has the subscriptions of each.
TEST_F(ListsTest, ASubscriptionOfAnyOfTheSendersLinksIsTheSenders) {
  load(
      "Link 2:5020/3@fidonet\n"
      "Link 2:5020/3@othernet\n"
      "FileArea MAIN $configDir/f/1 2:5020/3@fidonet\n"
      "FileArea OTHER $configDir/f/2 2:5020/3@othernet\n"
      "FileArea NEITHER $configDir/f/3 2:5020/2\n");
  // Index 1, because the fixture's own link 2:5020/2 comes first.
  const corvane::Link& main = config_->links[1];
  request_.origAddr = main.address;
  // Without a domain the sender's address fits both links of 2:5020/3. With "fidonet" left in, it
  // would name just one of them.
  request_.origAddr.domain.clear();
  // MAIN and OTHER are each subscribed by a different one of the two links, and both count. The
  // heading keeps the domain, as it is written from the link.
  EXPECT_EQ("\rActive fileareas on 2:5020/3@fidonet\r\r MAIN\r OTHER\r\r2 areas linked\r",
            linkedList(*context_, request_, main, false));
  // Only 2:5020/2 subscribes to NEITHER, so it is the one area left.
  EXPECT_EQ("Unlinked areas to 2:5020/3@fidonet\r\r NEITHER\r\r1 areas unlinked\r",
            unlinkedList(*context_, request_, main));
}

TEST_F(ListsTest, HelpText) {
  // LF becomes CR and a CR from the file becomes a blank, so a DOS line ends in " \r". The text
  // stops at a NUL, and a missing last line end is not added. The "s" suffix keeps the NUL inside
  // the string; a plain literal would end there and the case would test nothing.
  struct Case {
    std::string content;
    std::string text;
  } cases[] = {
      {"Line one\nLine two\n", "Line one\rLine two\r"},
      {"Dos one\r\nDos two\r\n", "Dos one \rDos two \r"},
      {"no end", "no end"},
      {"cut\nhere\0after"s, "cut\rhere"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    load("robotHelpFile $configDir/help.txt\n");
    // Written after load(): the file is read when the help is asked for.
    writeFile(dir_.file("help.txt"), c.content);
    EXPECT_EQ(c.text, helpText(*context_, link()));
    // The empty file is logged as sent as well; only a file that cannot be read leaves no such
    // line.
    EXPECT_EQ("8 FileFix: help sent to 2:5020/2", logLines().back());
    // Clears the state for the next load(). gtest calls TearDown once more after the test, so it
    // has to bear being run twice.
    TearDown();
  }
}

TEST_F(ListsTest, HelpTextIsBounded) {
  load("robotHelpFile $configDir/help.txt\n");
  // 1 << 20 is 1048576 bytes, sixteen times the 65536 that the reply may hold; the rest is cut
  // off.
  writeFile(dir_.file("help.txt"), std::string(1 << 20, 'h'));
  EXPECT_EQ(std::string(64 * 1024, 'h'), helpText(*context_, link()));
}

TEST_F(ListsTest, NoHelpText) {
  load("");
  EXPECT_EQ("", helpText(*context_, link()));
  // The log may be empty here, and back() must not be called on an empty vector, so that is asked
  // first.
  EXPECT_TRUE(logLines().empty() || logLines().back().find("help") == std::string::npos);

  TearDown();
  load("robotHelpFile $configDir/missing.txt\n");
  for (bool quiet : {false, true}) {
    // Changed after load(), so helpText has to look at the setting at the time of the call.
    commandLine_.quiet = quiet;
    // gtest allows one capture at a time; each pass ends its own with GetCapturedStderr before the
    // next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ("", helpText(*context_, link()));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet ? "" : "FileFix: cannot open help file \"" + dir_.file("missing.txt") + "\"\n",
              err);
  }
  // A directory opens on some systems, but holds no text.
  config_->robotHelpFile = dir_.path().string();
  commandLine_.quiet = true;
  EXPECT_EQ("", helpText(*context_, link()));
  // Covers both the missing file and the directory.
  for (const std::string& line : logLines()) EXPECT_EQ(std::string::npos, line.find("help sent"));
}

// Here the uplinks' list files are written before load(), and no request is needed, since
// availFromUplinks takes only the context and the link.
class AvailTest : public movra_test::MessageNodeTest {
 protected:
  corvane::Link& link() { return config_->links[0]; }
  // The rule below each uplink's list: a blank, 77 dashes and an empty line.
  std::string dashes() { return " " + std::string(77, '-') + "\r\r"; }
};

TEST_F(AvailTest, ListsOfTheUplinksTheLinkMayUse) {
  // The expected order is AREA.X, fidonews, NODELIST: sorted without regard to case, since by byte
  // value the lower-case name would come last. The empty line is dropped, and the three blanks
  // after fidonews become two.
  writeFile(dir_.file("up3.lst"),
            "NODELIST Zone 2 nodelist\n\nfidonews   FidoNews weekly\nAREA.X\n");
  writeFile(dir_.file("up4.lst"), "SECRET only for group a\n");
  writeFile(dir_.file("up6.lst"), "NOTUPLINK x\n");
  writeFile(dir_.file("up7.lst"), "");
  // Two uplinks pass. 2:5020/4 is out because its group "a" is not the link's "A", 2:5020/5
  // because it names no list file, and 2:5020/6 because it lacks forwardRequests. 2:5020/7 has no
  // group and an empty file: it still gets its heading and rule, but without the empty line that
  // precedes entries.
  load(
      "  accessGroups A\n"
      "Link 2:5020/3\n  forwardRequests\n  linkGroup A\n"
      "  forwardFileRequestFile $configDir/up3.lst\n"
      "Link 2:5020/4\n  forwardRequests\n  linkGroup a\n"
      "  forwardFileRequestFile $configDir/up4.lst\n"
      "Link 2:5020/5\n  forwardRequests\n"
      "Link 2:5020/6\n  forwardFileRequestFile $configDir/up6.lst\n"
      "Link 2:5020/7\n  forwardRequests\n  forwardFileRequestFile $configDir/up7.lst\n");
  EXPECT_EQ(
      "Available File List from 2:5020/3:\r\r"
      " AREA.X\r"
      " fidonews  FidoNews weekly\r"
      " NODELIST  Zone 2 nodelist\r" +
          dashes() + "Available File List from 2:5020/7:\r" + dashes(),
      availFromUplinks(*context_, link()));
  auto lines = logLines();
  // Stops the test before size() - 2 can wrap around.
  ASSERT_LE(2u, lines.size());
  EXPECT_EQ("8 Filefix: Available File List from 2:5020/3 sent to 2:5020/2",
            lines[lines.size() - 2]);
  EXPECT_EQ("8 Filefix: Available File List from 2:5020/7 sent to 2:5020/2", lines.back());
}

TEST_F(AvailTest, NoUplinkQualifies) {
  writeFile(dir_.file("up.lst"), "AREA x\n");
  // 2:5020/3 has a list, but in group B, which the link lacks; 2:5020/4 may be used, but has no
  // list.
  load(
      "Link 2:5020/3\n  forwardRequests\n  linkGroup B\n"
      "  forwardFileRequestFile $configDir/up.lst\n"
      "Link 2:5020/4\n  forwardRequests\n");
  EXPECT_EQ("\r  no links for creating Available File List\r", availFromUplinks(*context_, link()));
  EXPECT_EQ("8 Filefix: no links for creating Available File List", logLines().back());
}

TEST_F(AvailTest, ListThatCannotBeOpenedEndsTheReply) {
  writeFile(dir_.file("up3.lst"), "AREA x\n");
  writeFile(dir_.file("up5.lst"), "LATER y\n");
  const std::string missing =
      "Link 2:5020/4\n  forwardRequests\n"
      "  forwardFileRequestFile $configDir/missing.lst\n";
  const std::string later =
      "Link 2:5020/5\n  forwardRequests\n"
      "  forwardFileRequestFile $configDir/up5.lst\n";
  // The unreadable list stands between two good ones: the part of 2:5020/3 is kept, and 2:5020/5
  // is never reached.
  load("Link 2:5020/3\n  forwardRequests\n  forwardFileRequestFile $configDir/up3.lst\n" + missing +
       later);
  EXPECT_EQ("Available File List from 2:5020/3:\r\r AREA  x\r" + dashes(),
            availFromUplinks(*context_, link()));
  const std::string logLine = "8 Filefix: cannot open forwardFileRequestFile \"" +
                              dir_.file("missing.lst") + "\": No such file or directory";
  EXPECT_EQ(logLine, logLines().back());

  // First in the order: no reply at all, not even the "no links" text.
  TearDown();
  load(missing + later);
  // processRequest skips an empty reply, so the link gets no netmail for this command.
  EXPECT_EQ("", availFromUplinks(*context_, link()));
  EXPECT_EQ(logLine, logLines().back());
}

}  // namespace
}  // namespace movra
