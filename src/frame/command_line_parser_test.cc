// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/command_line_parser.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "test_support.h"

namespace movra {
namespace {

// Runs parseCommandLine with the real command table and checks the flags, values and messages it
// leaves. parse() supplies the program name, captures both output streams in files and returns
// everything in a Parsed, so a test states only the words and what it expects. Many cases turn on
// which command consumes a word, since a word taken as a value is not looked up as a command.
struct Parsed {
  bool ok;
  CommandLine cl;
  std::string out, err;
};

// Reads back all that was written to `f` and closes it, so the caller must not use it afterwards.
// The rewind is also what allows reading after writing on the same stream. `c` is an int so that a
// byte of 0xFF is not mistaken for EOF.
std::string drain(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

// Unlike main's argv, the array passed on has no closing null pointer, so reading it must be
// bounded by argc.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "movra");
  Parsed p;
  // Files of the test's own: tmpfile() on Windows picks a name in the shared temporary
  // directory that a test process started at the same moment may take first (it then fails).
  movra_test::ScopedTempDir dir;
  // Opened for update so that drain can read the text back, and in binary so that "\n" is not
  // translated on Windows.
  std::FILE* out = std::fopen(dir.file("out").c_str(), "w+b");
  std::FILE* err = std::fopen(dir.file("err").c_str(), "w+b");
  if (!out || !err) {
    ADD_FAILURE() << "cannot create the capture files in " << dir.path();
    // One of the two may have opened; drain will not run to close it.
    for (std::FILE* f : {out, err}) {
      if (f) std::fclose(f);
    }
    p.ok = false;
    return p;
  }
  p.ok = parseCommandLine(static_cast<int>(args.size()), args.data(), commands(), &p.cl, out, err);
  p.out = drain(out);
  p.err = drain(err);
  return p;
}

// Asking for "toss" twice only sets the same flag again.
TEST(CommandLineTest, CommandsAreFlagsWhateverTheirOrderAndCase) {
  Parsed p = parse({"TOSS", "clean", "Scan", "toss"});
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(p.cl.doToss);
  EXPECT_TRUE(p.cl.doScan);
  EXPECT_TRUE(p.cl.doClean);
  EXPECT_FALSE(p.cl.doHatch);
  EXPECT_FALSE(p.cl.quiet);
}

// The third word after "hatch" is the description whatever it says, so "replace" there is not the
// command. As a fourth word it is, and without a mask it takes the file name of the hatch file
// already read: "/in/FILE.ZIP" gives "FILE.ZIP". That is why "replace" with no "hatch" before it
// leaves the mask empty.
TEST(CommandLineTest, HatchAndReplace) {
  struct Case {
    std::vector<const char*> args;
    std::string desc;
    bool doReplace;
    std::string mask;
  } cases[] = {
      {{"hatch", "/in/FILE.ZIP", "AREA"}, "-- description missing --", false, ""},
      {{"hatch", "/in/FILE.ZIP", "AREA", "replace"}, "replace", false, ""},
      {{"hatch", "/in/FILE.ZIP", "AREA", "New file", "replace"}, "New file", true, "FILE.ZIP"},
      {{"hatch", "/in/FILE.ZIP", "AREA", "d", "replace", "FILE*.ZIP"}, "d", true, "FILE*.ZIP"},
      {{"replace"}, "", true, ""},  // no hatch file yet: an empty mask
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    Parsed p = parse(c.args);
    EXPECT_EQ(c.desc, p.cl.hatchDesc);
    EXPECT_EQ(c.doReplace, p.cl.doReplace);
    EXPECT_EQ(c.mask, p.cl.replaceMask);
  }
  Parsed p = parse({"hatch", "/in/FILE.ZIP", "AREA"});
  EXPECT_EQ("/in/FILE.ZIP", p.cl.hatchFile);
  EXPECT_EQ("AREA", p.cl.hatchArea);
  EXPECT_TRUE(p.cl.doHatch);
}

TEST(CommandLineTest, ValuesTakeTheFollowingWords) {
  Parsed send = parse({"send", "file.zip", "AREA"});
  EXPECT_TRUE(send.ok);
  EXPECT_TRUE(send.cl.doSend);
  EXPECT_EQ("file.zip", send.cl.sendFile);
  EXPECT_EQ("AREA", send.cl.sendArea);
  EXPECT_EQ("", send.cl.sendAddress);

  // With no format option, "filelist" takes two words unconditionally, so "toss" becomes the
  // dirlist and no toss is asked for.
  Parsed list = parse({"filelist", "all.txt", "toss"});
  EXPECT_TRUE(list.cl.doFilelist);
  EXPECT_EQ("all.txt", list.cl.filelistFile);
  EXPECT_EQ("toss", list.cl.dirlistFile);
  EXPECT_FALSE(list.cl.doToss);

  // "annfecho" ends the line without its value: it is reported and its flag stays unset, but the
  // parse still succeeds and the other commands stand.
  Parsed ann = parse({"toss", "announce", "NEWFILES", "annfile", "new.txt", "annfecho"});
  EXPECT_TRUE(ann.ok);
  EXPECT_TRUE(ann.cl.doAnnounce);
  EXPECT_EQ("NEWFILES", ann.cl.announceAreaArg);
  EXPECT_TRUE(ann.cl.doAnnFile);
  EXPECT_EQ("new.txt", ann.cl.annFile);
  EXPECT_FALSE(ann.cl.doAnnFecho);
  EXPECT_EQ("Insufficient number of arguments\n", ann.err);
}

TEST(CommandLineTest, FilelistFormatsGoAnywhereAmongItsWords) {
  struct Case {
    std::vector<const char*> args;
    std::string text, dirlist, html, json;
    bool clean;  // "clean" was read as the command
  } cases[] = {
      {{"filelist", "--html", "site", "--json", "l.json"}, "", "", "site", "l.json", false},
      {{"filelist", "a.txt", "--json", "l.json", "d.txt"}, "a.txt", "d.txt", "", "l.json", false},
      {{"filelist", "a.txt", "d.txt", "--html", "site"}, "a.txt", "d.txt", "site", "", false},
      // Without a format its two words are taken whatever they say; with one, a command's
      // word is the command.
      {{"filelist", "a.txt", "clean"}, "a.txt", "clean", "", "", false},
      {{"filelist", "--html", "site", "clean"}, "", "", "site", "", true},
      {{"filelist", "--html", "site", "a.txt", "clean"}, "a.txt", "", "site", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.args.size()) + c.text + c.html);
    Parsed p = parse(c.args);
    EXPECT_TRUE(p.ok) << p.err;
    EXPECT_TRUE(p.cl.doFilelist);
    EXPECT_EQ(c.text, p.cl.filelistFile);
    EXPECT_EQ(c.dirlist, p.cl.dirlistFile);
    EXPECT_EQ(c.html, p.cl.htmlDir);
    EXPECT_EQ(c.json, p.cl.jsonFile);
    EXPECT_EQ(c.clean, p.cl.doClean);
  }
  // The option is the last word, so nothing is left to take and the line is refused.
  for (const char* option : {"--html", "--json"}) {
    Parsed p = parse({"filelist", "a.txt", option});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(std::string(option) + " needs a value\n", p.err);
  }
  // A mistyped format is no name of a list: taken as one, the run would write a text list named
  // after it and end well without the list asked for.
  for (const char* option : {"--htm", "--JSON"}) {
    Parsed p = parse({"filelist", option, "site"});
    EXPECT_FALSE(p.ok);
    // Only the start is compared: "filelist" stops at the mistyped option, so "site" is then
    // looked up as a command and reported as well.
    EXPECT_EQ(0u, p.err.find("Unrecognized Commandline Option " + std::string(option) + "!\n"))
        << p.err;
    EXPECT_EQ("", p.cl.filelistFile);
  }
}

// Each "ffix" overwrites the address but appends its request, so "%list" and "%help" end up joined
// under 2:5020/3.1.
TEST(CommandLineTest, FfixJoinsCommandsAndKeepsTheLastAddress) {
  Parsed p = parse({"ffix", "2:5020/2", "%list", "ffix", "2:5020/3.1", "%help"});
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(p.cl.doFfix);
  EXPECT_EQ("2:5020/3.1", corvane::aka2str(p.cl.ffixAddress));
  EXPECT_EQ("%list%help", p.cl.ffixCommand);

  // The request after a bad address is still consumed; otherwise "%list" would add a second
  // message.
  for (const char* address : {"2:5020/65536", "2:5020", "two"}) {
    Parsed bad = parse({"ffix", address, "%list"});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(std::string("Invalid address ") + address + "!\n", bad.err);
  }

  // Without an address the flag is set all the same, and nothing is printed, not even the missing
  // parameter notice.
  Parsed bare = parse({"ffix"});
  EXPECT_TRUE(bare.cl.doFfix);
  EXPECT_EQ("", bare.cl.ffixCommand);
  EXPECT_EQ("", bare.out);
}

// An unknown word does not end the reading: "toss" between two of them is still set, and both are
// reported in order.
TEST(CommandLineTest, UnknownWordsFailAfterTheWholeLine) {
  Parsed p = parse({"foo", "toss", "bar"});
  EXPECT_FALSE(p.ok);
  EXPECT_TRUE(p.cl.doToss);
  EXPECT_EQ("Unrecognized Commandline Option foo!\nUnrecognized Commandline Option bar!\n", p.err);
}

// Names that begin with a dash are matched exactly, unlike the commands, so only the last word is
// accepted here.
TEST(CommandLineTest, OptionsAreWrittenExactly) {
  Parsed p = parse({"-Q", "--HELP", "--Version", "--help"});
  EXPECT_FALSE(p.ok);
  EXPECT_TRUE(p.cl.showHelp);
  EXPECT_FALSE(p.cl.quiet);
  EXPECT_FALSE(p.cl.showVersion);
  EXPECT_EQ(
      "Unrecognized Commandline Option -Q!\nUnrecognized Commandline Option --HELP!\n"
      "Unrecognized Commandline Option --Version!\n",
      p.err);
}

// Two words after "hatch" are enough. With one the parser returns at once, after the message for
// "bogus" has already been written.
TEST(CommandLineTest, ShortHatchStopsAtOnce) {
  Parsed p = parse({"hatch", "file", "foo"});
  EXPECT_TRUE(p.ok);
  Parsed q = parse({"bogus", "hatch", "file"});
  EXPECT_FALSE(q.ok);
  EXPECT_EQ("Unrecognized Commandline Option bogus!\nInsufficient number of arguments\n", q.err);
}

// A reject extension is matched in any case but stored as the table spells it, and a repeated one
// is added once, in the order first seen. With "all" or no known extension all four are added; a
// word such as "toss" is then left for the next lookup.
TEST(CommandLineTest, RetossTakesOneRejectExtensionOrAll) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> suffixes;
    bool tossed;  // "toss" taken as the next command, not as a value
  } cases[] = {
      {{"retoss"}, {"sec", "acs", "bad", "ntu"}, false},
      {{"retoss", "ALL"}, {"sec", "acs", "bad", "ntu"}, false},
      {{"retoss", "Bad"}, {"bad"}, false},
      {{"retoss", "sec", "retoss", "ntu", "retoss", "sec"}, {"sec", "ntu"}, false},
      {{"retoss", "toss"}, {"sec", "acs", "bad", "ntu"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    Parsed p = parse(c.args);
    ASSERT_TRUE(p.ok) << p.err;
    EXPECT_TRUE(p.cl.doRetoss);
    // Holds even for a bare "retoss", which sets the toss flag itself.
    EXPECT_TRUE(p.cl.doToss);
    EXPECT_EQ(c.suffixes, p.cl.retossSuffixes);
  }
  // "dup" is not an extension "retoss" knows, so it is left on the line and fails as a command.
  Parsed other = parse({"retoss", "dup"});
  EXPECT_FALSE(other.ok);
  EXPECT_EQ("Unrecognized Commandline Option dup!\n", other.err);
}

// "-q" may accompany "status" because it has no operation and so is not a step of the run. The
// check comes after the whole line is read, so a step is refused whether it stands before or after
// "status".
TEST(CommandLineTest, StatusRunsAlone) {
  Parsed text = parse({"-q", "STATUS"});
  ASSERT_TRUE(text.ok);
  EXPECT_TRUE(text.cl.doStatus);
  EXPECT_FALSE(text.cl.statusJson);
  Parsed json = parse({"status", "--json"});
  ASSERT_TRUE(json.ok);
  EXPECT_TRUE(json.cl.statusJson);
  for (std::vector<const char*> args : {std::vector<const char*>{"status", "toss"},
                                        std::vector<const char*>{"retoss", "status", "--json"}}) {
    Parsed p = parse(args);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ("status runs alone, without other commands\n", p.err);
  }
}

// The usage strings are broken by hand in the command table, so a new or longer entry has to keep
// each of its lines within 79 characters.
TEST(CommandLineTest, UsageTextFitsEightyColumns) {
  for (const std::string& line : movra_test::splitLines(usageText(commands()))) {
    EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
}  // namespace movra
