// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_edit.h"

#include "corvane/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "corvane/config_reader.h"
#include "corvane/config_words.h"
#include "test_platform.h"
#include "test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using movra_test::readFile;
using movra_test::ScopedTempDir;
using movra_test::writeFile;

// A string that does not parse is reported with its text, but EXPECT_TRUE lets the test go on, so
// the returned address is then whatever `a` holds.
Addr addr(const std::string& text) {
  Addr a;
  EXPECT_TRUE(string2addr(text, &a)) << text;
  return a;
}

// Sorted, because directory_iterator gives no particular order and the callers compare with an
// exact list. That list is how the tests notice a temporary file left behind.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each case checks both the return value, which is the number of addresses removed, and the whole
// line that remains. A count of 0 therefore goes with an `expected` equal to `line`.
TEST(DelLinkFromStringTest, RemovesTheAddressAndItsOptionsOnly) {
  struct Case {
    const char* line;
    const char* address;
    const char* expected;
    int removed;
  } cases[] = {
      {"FileArea A /f 2:5020/2", "2:5020/2", "FileArea A /f", 1},
      {"FileArea A /f 2:5020/2 2:5020/3", "2:5020/2", "FileArea A /f 2:5020/3", 1},
      {"FileArea A /f 2:5020/3 2:5020/2 2:5020/4", "2:5020/2", "FileArea A /f 2:5020/3 2:5020/4",
       1},
      {"FileArea A /f 2:5020/2 -noExport -MANDATORY 2:5020/3 -noImport", "2:5020/2",
       "FileArea A /f 2:5020/3 -noImport", 1},
      {"FileArea A /f 2:5020/3 -export 2:5020/2 -import -noMandatory", "2:5020/2",
       "FileArea A /f 2:5020/3 -export", 1},
      // Area options after the address stay: they belong to the area.
      {"FileArea A /f 2:5020/2 -hidden -d x", "2:5020/2", "FileArea A /f -hidden -d x", 1},
      // 4D and 5D forms are the same link.
      {"FileArea A /f 2:5020/2@fidonet 2:5020/3", "2:5020/2", "FileArea A /f 2:5020/3", 1},
      {"FileArea A /f 2:5020/2", "2:5020/2@fidonet", "FileArea A /f", 1},
      {"FileArea A /f 2:5020/2.0", "2:5020/2", "FileArea A /f", 1},
      {"FileArea A /f \"2:5020/2\" 2:5020/3", "2:5020/2", "FileArea A /f 2:5020/3", 1},
      // Only the whole word is the address.
      {"FileArea A /f 2:5020/22 12:5020/2 2:5020/2.1", "2:5020/2",
       "FileArea A /f 2:5020/22 12:5020/2 2:5020/2.1", 0},
      // Values of area options, the name, the directory and comments are not links.
      {"FileArea A /f -a 2:5020/2 2:5020/3", "2:5020/2", "FileArea A /f -a 2:5020/2 2:5020/3", 0},
      {"FileArea A /f -d \"2:5020/2\" -readLevel 2:5020/2", "2:5020/2",
       "FileArea A /f -d \"2:5020/2\" -readLevel 2:5020/2", 0},
      {"FileArea 2:5020/2 2:5020/2 2:5020/2", "2:5020/2", "FileArea 2:5020/2 2:5020/2", 1},
      {"FileArea A /f 2:5020/3 # 2:5020/2", "2:5020/2", "FileArea A /f 2:5020/3 # 2:5020/2", 0},
      // What follows the address keeps its own blanks; indentation and tabs stay.
      {"  FileArea A /f 2:5020/2\t# hub", "2:5020/2", "  FileArea A /f\t# hub", 1},
      {"FileArea\tA\t/f\t2:5020/2\t\t2:5020/3", "2:5020/2", "FileArea\tA\t/f\t\t2:5020/3", 1},
      {"FileArea A /f 2:5020/2 ", "2:5020/2", "FileArea A /f ", 1},
      // One blank goes with the address, as one came with it when it was added.
      {"FileArea A /f   2:5020/2", "2:5020/2", "FileArea A /f  ", 1},
      // "$$" is a "$" that begins no reference, as an autocreated name may hold ("a${h").
      {"FileArea \"a$${h\" passthrough 2:5020/3 2:5020/2 2:5020/4", "2:5020/2",
       "FileArea \"a$${h\" passthrough 2:5020/3 2:5020/4", 1},
      // Every occurrence goes, or the link would be subscribed again on the next start.
      {"FileArea A /f 2:5020/2 2:5020/3 2:5020/2 -noExport", "2:5020/2", "FileArea A /f 2:5020/3",
       2},
      {"FileArea A /f 2:5020/2 2:5020/2", "2:5020/2", "FileArea A /f", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // DelLinkFromString edits its argument in place, so every case works on its own copy of the
    // literal.
    std::string line = c.line;
    EXPECT_EQ(c.removed, DelLinkFromString(line, addr(c.address)));
    EXPECT_EQ(c.expected, line);
  }
}

// The original ends in two blanks and the address is added after a third. Removal has to take
// exactly one blank: taking all three, or none, would fail the comparison. The quoted words and
// the option of the other link must survive as well.
TEST(DelLinkFromStringTest, UndoesAnAppendedAddress) {
  const std::string original = "FileArea A /f -d \"two words\" 2:5020/3 -noImport  ";
  std::string line = original + " 2:5020/2";
  DelLinkFromString(line, addr("2:5020/2"));
  EXPECT_EQ(original, line);
}

// googletest makes a new fixture object for each TEST_F, so no configuration file or link state
// passes from one test to the next. Within a test both are shared: pause() works on the file named
// by main() and leaves its outcome in `link_`.
class ConfigEditTest : public ::testing::Test {
 protected:
  // Gives only the path. The test has to write the file, or make a symbolic link there, before it
  // calls anything that reads it.
  std::string main() const { return dir_.file("movra.conf"); }
  // Switches the pause of the link `address` (whose flags are `flags`) in the main file.
  int pause(const std::string& address, int flags, std::string* err = nullptr) {
    // Starting from a fresh Link keeps flags of an earlier call out of this one. `flags` must
    // agree with the number the file's text holds, since the cases expect the file to end up with
    // `flags` ^ kFileEchoPause.
    link_ = Link();
    link_.address = addr(address);
    link_.pauseFlags = flags;
    return Changepause(main(), link_, 0, kFileEchoPause, err);
  }

  ScopedTempDir dir_;
  // A member rather than a local of pause(), so that a test can look at the flags after the call,
  // or pass the same link to Changepause directly.
  Link link_;
};

// Every case compares the whole file, so a change to a neighbouring block, the indentation or the
// line ends shows up too. The bit being switched has the value 2: flags 0 become 2, 2 become 0,
// and 1 become 3.
TEST_F(ConfigEditTest, ChangepauseSetsTheLineOfTheLinkBlock) {
  // `flags` is what the link in memory holds before the call and is kept in step with `before` by
  // hand. Where `before` has no counting pauseFlags line, it is 0.
  struct Case {
    const char* name;
    const char* before;
    int flags;
    const char* after;
  } cases[] = {
      {"added after the Link line, indented like the block",
       "Link 2:5020/2\n  name Ivan\n  level 3\nLink 2:5020/3\n", 0,
       "Link 2:5020/2\n  pauseFlags 2\n  name Ivan\n  level 3\nLink 2:5020/3\n"},
      {"indented with a tab", "Link 2:5020/2\n\tname Ivan\n", 0,
       "Link 2:5020/2\n\tpauseFlags 2\n\tname Ivan\n"},
      {"not indented", "Link 2:5020/2\nname Ivan\n", 0, "Link 2:5020/2\npauseFlags 2\nname Ivan\n"},
      {"a block of the Link line alone", "  Link 2:5020/2 # hub\nLink 2:5020/3\n  level 1\n", 0,
       "  Link 2:5020/2 # hub\n  pauseFlags 2\nLink 2:5020/3\n  level 1\n"},
      {"replaced, keyword and comment as written",
       "Link 2:5020/2\n  name Ivan\n\tPAUSEFLAGS   0 # by the sysop\n  level 1\n", 0,
       "Link 2:5020/2\n  name Ivan\n\tPAUSEFLAGS   2 # by the sysop\n  level 1\n"},
      {"resumed", "Link 2:5020/2\n  pauseFlags 2\n", 2, "Link 2:5020/2\n  pauseFlags 0\n"},
      {"other bits kept", "Link 2:5020/2\n  pauseFlags 1\n", 1, "Link 2:5020/2\n  pauseFlags 3\n"},
      {"the last of two lines, which is the one that counts",
       "Link 2:5020/2\n  pauseFlags 0\n  pauseFlags 0\n", 0,
       "Link 2:5020/2\n  pauseFlags 0\n  pauseFlags 2\n"},
      {"the next link's line is not this link's",
       "Link 2:5020/3\n  pauseFlags 0\nLink 2:5020/2\n  name Ivan\nLink 2:5020/4\n  pauseFlags 0\n",
       0,
       "Link 2:5020/3\n  pauseFlags 0\nLink 2:5020/2\n  pauseFlags 2\n  name Ivan\n"
       "Link 2:5020/4\n  pauseFlags 0\n"},
      {"a line of a skipped branch does not count",
       "Link 2:5020/2\n  if a == b\n  pauseFlags 0\n  endif\n", 0,
       "Link 2:5020/2\npauseFlags 2\n  if a == b\n  pauseFlags 0\n  endif\n"},
      {"the Link line with its domain", "Link 2:5020/2@fidonet\n", 0,
       "Link 2:5020/2@fidonet\npauseFlags 2\n"},
      {"CR LF kept", "Link 2:5020/2\r\n  name Ivan\r\n", 0,
       "Link 2:5020/2\r\n  pauseFlags 2\r\n  name Ivan\r\n"},
      {"the Link line last, without a line end", "address 2:5020/1\r\nLink 2:5020/2", 0,
       "address 2:5020/1\r\nLink 2:5020/2\r\npauseFlags 2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(main(), c.before);
    std::string err;
    // Changepause returns nonzero on success and 0 on failure, the reverse of replaceFileContent,
    // which returns 0 on success.
    EXPECT_NE(0, pause("2:5020/2", c.flags, &err)) << err;
    EXPECT_EQ(c.after, readFile(main()));
    // The link in memory must change together with the file. With flags 1 the file gets
    // "pauseFlags 3" and the link must hold 1 ^ 2 = 3 as well.
    EXPECT_EQ(c.flags ^ kFileEchoPause, link_.pauseFlags);
  }
}

TEST_F(ConfigEditTest, ChangepauseFollowsIncludes) {
  // The block begins in an included file.
  writeFile(main(), "address 2:5020/1\ninclude links/all.conf\nFileArea A passthrough\n");
  writeFile(dir_.file("links/all.conf"), "Link 2:5020/3\nLink 2:5020/2\n    level 5\n");
  // Asserted rather than expected, as the file comparisons below mean nothing when the edit itself
  // failed.
  ASSERT_NE(0, pause("2:5020/2", 0));
  EXPECT_EQ("Link 2:5020/3\nLink 2:5020/2\n    pauseFlags 2\n    level 5\n",
            readFile(dir_.file("links/all.conf")));
  // The main file only includes the block, so it has to stay as it was written.
  EXPECT_EQ("address 2:5020/1\ninclude links/all.conf\nFileArea A passthrough\n", readFile(main()));

  // The block's pauseFlags line is in a file included inside it.
  writeFile(main(), "address 2:5020/1\nLink 2:5020/2\ninclude pause.conf\nLink 2:5020/3\n");
  // The main file was rewritten just above and no longer includes links/all.conf, so that file,
  // though still in the directory, plays no part from here on.
  writeFile(dir_.file("pause.conf"), "pauseFlags 0\n");
  ASSERT_NE(0, pause("2:5020/2", 0));
  // The existing line is changed where it stands. A new line after the Link line in the main file
  // would be overridden by the included one, which comes later in the block.
  EXPECT_EQ("pauseFlags 2\n", readFile(dir_.file("pause.conf")));
  EXPECT_EQ("address 2:5020/1\nLink 2:5020/2\ninclude pause.conf\nLink 2:5020/3\n",
            readFile(main()));

  // What was written is what the reader takes.
  std::unique_ptr<Config> config;
  std::string err;
  ASSERT_EQ(ConfigStatus::kOk, readConfig(main(), &config, &err)) << err;
  // links[0] is 2:5020/2, the first Link in the main file as it now stands.
  EXPECT_EQ(2, config->links[0].pauseFlags);
  // Passes 2, the value just read back, so this call switches the pause off again.
  ASSERT_NE(0, pause("2:5020/2", 2));
  // `config` still describes the file before the second change, so it has to be read again.
  ASSERT_EQ(ConfigStatus::kOk, readConfig(main(), &config, &err)) << err;
  EXPECT_EQ(0, config->links[0].pauseFlags);
}

// Goes through several causes of failure: a link that is not in the file, a third argument of 1, a
// missing file and a file without write permission. After them the link's flags and the file's
// text must be the same as before.
TEST_F(ConfigEditTest, ChangepauseFailsWithoutChangingAnything) {
  const std::string text = "Link 2:5020/3\n  pauseFlags 0\n";
  writeFile(main(), text);
  std::string err;
  EXPECT_EQ(0, pause("2:5020/2", 0, &err));
  EXPECT_NE(std::string::npos, err.find("no Link 2:5020/2")) << err;
  EXPECT_EQ(0, link_.pauseFlags);
  EXPECT_EQ(text, readFile(main()));

  // This link does exist in the file, so the failures below come from the third argument and from
  // the missing file, not from the address.
  link_.address = addr("2:5020/3");
  EXPECT_EQ(0, Changepause(main(), link_, 1, kFileEchoPause));
  EXPECT_EQ(0, Changepause(dir_.file("missing.conf"), link_, 0, kFileEchoPause));
  EXPECT_EQ(0, link_.pauseFlags);

  // Skipped where permission bits do not hold a process back, as for root on POSIX systems; the
  // edit could then succeed.
  if (movra_test::permissionBitsApply()) {
    // On POSIX, renaming over a file needs a writable directory, not a writable file. A read-only
    // file in this writable directory therefore shows whether its own mode is respected.
    ASSERT_EQ(0, chmod(main().c_str(), 0444));
    EXPECT_EQ(0, pause("2:5020/3", 0, &err));
    EXPECT_EQ(0, link_.pauseFlags);
    EXPECT_EQ(text, readFile(main()));
  }
  // Failed edits must not leave a temporary file either.
  EXPECT_EQ((std::vector<std::string>{"movra.conf"}), entries(dir_.path()));
}

TEST_F(ConfigEditTest, ReplaceKeepsModeAndLinksAndLeavesNoTemporary) {
  if (!movra_test::symbolicLinksCanBeMade()) GTEST_SKIP() << "symbolic links cannot be made here";
  // The real file lies in a subdirectory, so the directory of the symbolic link and that of its
  // target can be told apart. The link text "real/movra.conf" is relative to the directory holding
  // the link.
  const std::string real = dir_.file("real/movra.conf");
  writeFile(real, "old\n");
  // 0640 is not what a new file gets under the common umask 022, which would be 0644, so the check
  // below does not pass by chance.
  ASSERT_EQ(0, chmod(real.c_str(), 0640));
  fs::create_symlink("real/movra.conf", main());

  ASSERT_EQ(0, replaceFileContent(main(), "new\n", true));
  // A rename onto the path of the link itself would have put a regular file here and left the real
  // one with its old text.
  EXPECT_TRUE(fs::is_symlink(main()));
  EXPECT_EQ("new\n", readFile(real));
  struct stat st = {};
  ASSERT_EQ(0, stat(real.c_str(), &st));
  // st_mode also holds the file type; the mask leaves the permission, set-id and sticky bits.
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ((std::vector<std::string>{"movra.conf"}), entries(dir_.path() / "real"));

  std::string err;
  // The directory "none" does not exist, so no file can be created there. The message must begin
  // with the path, which is what finding it at position 0 checks.
  EXPECT_EQ(-1, replaceFileContent(dir_.file("none/x.conf"), "x", true, &err));
  EXPECT_EQ(0u, err.find(dir_.file("none/x.conf") + ": ")) << err;
}

TEST_F(ConfigEditTest, LineEditsInOnePass) {
  // A byte-order mark before the reader's offsets; the last line has no line end.
  writeFile(main(), "\xEF\xBB\xBFone\r\ntwo\r\nthree\r\nfour");
  // Offsets count from the byte after the mark: "one\r\n" takes 0 to 4, "two\r\n" 5 to 9,
  // "three\r\n" 10 to 16, and "four" starts at 17. They all refer to the file before any edit, and
  // the list is deliberately out of order. An empty replacement list deletes the line.
  std::vector<ConfigLineEdit> edits = {
      {17, "four", {"FOUR"}},  // "\r\n" of the file, as its first line ends so
      {0, "one", {"ONE", "one and a half"}},
      {10, "three", {}},
  };
  ASSERT_EQ(ConfigEditResult::kConfigEdited, applyConfigLineEdits(main(), edits));
  EXPECT_EQ("\xEF\xBB\xBFONE\r\none and a half\r\ntwo\r\nFOUR\r\n", readFile(main()));

  // A line that is no longer what the reader saw: nothing is written.
  const std::string now = readFile(main());
  // After the first pass offset 5 is the start of "one and a half", so the text "ONE" does not
  // match there.
  EXPECT_EQ(ConfigEditResult::kConfigEditStale, applyConfigLineEdits(main(), {{5, "ONE", {"x"}}}));
  // Not the whole line.
  EXPECT_EQ(ConfigEditResult::kConfigEditStale, applyConfigLineEdits(main(), {{0, "ON", {"x"}}}));
  // Each of these edits would match on its own; two for the same line are refused together.
  EXPECT_EQ(ConfigEditResult::kConfigEditStale,
            applyConfigLineEdits(main(), {{0, "ONE", {"x"}}, {0, "ONE", {"y"}}}));
  EXPECT_EQ(now, readFile(main()));

  // A file of one line without a line end gets LF; a lone CR at the end is no line end either.
  writeFile(main(), "only\r");
  ASSERT_EQ(ConfigEditResult::kConfigEdited,
            applyConfigLineEdits(main(), {{0, "only", {"only x"}}}));
  EXPECT_EQ("only x\n", readFile(main()));
}

TEST_F(ConfigEditTest, AppendedLinesStandOnTheirOwnAndReadBackBeforeTheyAreWritten) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "FileArea A /f\n"},
      {"address 2:5020/1\n", "address 2:5020/1\nFileArea A /f\n"},
      {"address 2:5020/1", "address 2:5020/1\nFileArea A /f\n"},
      {"address 2:5020/1\r", "address 2:5020/1\nFileArea A /f\n"},
      {"address 2:5020/1\r\n# end", "address 2:5020/1\r\n# end\r\nFileArea A /f\r\n"},
  };
  // The cases cover an empty file, a last line with and without its line end, a lone CR at the
  // end, which gives way to LF, and a file whose first line ends in CR LF, which the added lines
  // follow.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    writeFile(main(), c.before);
    ConfigFileEditor editor;
    ASSERT_EQ(ConfigEditResult::kConfigEdited, editor.open(main()));
    // The second argument lists the words the line is meant to read back as; commit() refuses the
    // line when they differ.
    editor.append("FileArea A /f", {"FileArea", "A", "/f"});
    ASSERT_EQ(ConfigEditResult::kConfigEdited, editor.commit());
    EXPECT_EQ(c.after, readFile(main()));
  }

  // A line that would read back otherwise than meant leaves the file as it was.
  const std::string text = "address 2:5020/1";
  // In order: an undoubled "$" starts a reference, an unquoted "#" starts a comment, a quote is
  // never closed, and a line break would make two lines of one.
  for (const auto& [line, words] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"FileArea A /f -d \"Games under $5\"", {"FileArea", "A", "/f", "-d", "Games under $5"}},
           {"FileArea #A /f", {"FileArea", "#A", "/f"}},
           {"FileArea \"A /f", {}},
           {"FileArea A\n/f", {}},
       }) {
    SCOPED_TRACE(line);
    writeFile(main(), text);
    ConfigFileEditor editor;
    // Opening and appending raise no error here; the check is made in commit(), before anything is
    // written.
    ASSERT_EQ(ConfigEditResult::kConfigEdited, editor.open(main()));
    editor.append(line, words);
    std::string err;
    EXPECT_EQ(ConfigEditResult::kConfigEditFailed, editor.commit(&err));
    EXPECT_EQ(0u, err.find(main() + ": a new line would")) << err;
    EXPECT_EQ(text, readFile(main()));
  }
  EXPECT_EQ((std::vector<std::string>{"movra.conf"}), entries(dir_.path()));
}

TEST_F(ConfigEditTest, QuotedWordsReadBackAsTheyWere) {
  // Picks words that plain writing would change: blanks and tabs, "$" with and without a name, "#"
  // at the start and inside, quotes, and the empty word, which would vanish without quotes.
  const std::vector<std::string> words = {"FileArea", "Games under $5", "${HOME}", "#first",
                                          "a#b",      "say \"hi\"",     "",        "\"",
                                          "$$",       "tab\there",      "plain",   "-d"};
  const std::optional<std::string> line = configLineOf(words);
  ASSERT_TRUE(line);
  std::vector<ConfigWord> read;
  WordError error;
  // The look-up passed in finds no value for any name, so the result does not depend on the
  // environment the test runs in.
  ASSERT_TRUE(splitConfigWords(
      *line, [](std::string_view) { return std::nullopt; }, &read, &error))
      << error.message;
  std::vector<std::string> texts;
  for (const ConfigWord& word : read) texts.push_back(word.text);
  EXPECT_EQ(words, texts);
  EXPECT_EQ("plain", quoteConfigWord("plain"));
  // Inside quotes a quote is written twice and so is "$": a "b" $5 becomes "a ""b"" $$5" with
  // quotes around it.
  EXPECT_EQ("\"a \"\"b\"\" $$5\"", quoteConfigWord("a \"b\" $5"));
  // A word holding LF or CR cannot be written on one line, so there is no result, and one such
  // word is enough to refuse a whole line.
  EXPECT_FALSE(quoteConfigWord("line\nbreak"));
  EXPECT_FALSE(configLineOf({"FileArea", "a\rb"}));
}

// Two processes that append at once both find their lines afterwards.
TEST_F(ConfigEditTest, ConcurrentEditsTakeTurns) {
  writeFile(main(), "address 2:5020/1\n");
  constexpr int kLines = 40;
  std::vector<std::function<int()>> editors;
  for (int child = 0; child < 2; ++child) {
    // `child` is captured by value because the function runs after the loop has ended.
    editors.push_back([this, child] {
      for (int i = 0; i < kLines; ++i) {
        // A new editor for every line, so that the file is opened and committed 40 times per
        // process and the two have many chances to interleave.
        ConfigFileEditor editor;
        // The exit code carries the failure, as an expectation that failed in a child process
        // would not be counted in the parent.
        if (editor.open(main()) != ConfigEditResult::kConfigEdited) return 1;
        editor.append("FileArea A" + std::to_string(child) + "_" + std::to_string(i) + " /f");
        if (editor.commit() != ConfigEditResult::kConfigEdited) return 1;
      }
      return 0;
    });
  }
  const std::vector<int> codes = movra_test::runInChildProcesses(editors);
  if (codes.empty()) GTEST_SKIP() << "no child processes running a test body";
  for (int code : codes) EXPECT_EQ(0, code);
  const std::string text = readFile(main());
  for (int child = 0; child < 2; ++child) {
    for (int i = 0; i < kLines; ++i) {
      // The " /f" after the number keeps A0_1 from being found inside A0_10.
      const std::string line =
          "FileArea A" + std::to_string(child) + "_" + std::to_string(i) + " /f\n";
      EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
  }
  // Finding every line does not exclude duplicates, so the line ends are counted too: 2 * 40 added
  // lines and the address line make 81.
  EXPECT_EQ(static_cast<size_t>(2 * kLines + 1),
            static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
}

}  // namespace
}  // namespace corvane
