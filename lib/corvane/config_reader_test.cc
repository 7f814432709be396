// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/config_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "corvane/area_charset.h"
#include "corvane/config_line_reader.h"
#include "corvane/config_lookup.h"
#include "corvane/config_vars.h"
#include "test_platform.h"
#include "test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using movra_test::ScopedTempDir;
using movra_test::writeFile;

// Gives a test its own temporary directory, a main configuration file in it and a place for the
// parsed result. `read()` overwrites the main file, so one test can call it several times with
// different texts, while files written next to it, such as includes, stay in place.
class ConfigReaderTest : public ::testing::Test {
 protected:
  // Writes `text` as the main file and reads it.
  ConfigStatus read(const std::string& text) {
    writeFile(main(), text);
    // The error cases compare the whole of `err_`, and some tests call `read()` in a loop. A
    // message left from the previous round must not be able to satisfy the next comparison.
    err_.clear();
    return readConfig(main(), &config_, &err_);
  }
  // The name matters beyond this method: loop.conf includes "movra.conf" by name to close the
  // include loop, and the expected error text quotes it.
  std::string main() const { return dir_.file("movra.conf"); }

  ScopedTempDir dir_;
  // Owns the parsed configuration. Links, areas and subscribers point into its `addresses` and
  // `links` vectors, which is why the tests compare addresses like `&c.addresses[0]`. After
  // another `read()`, go through `config_` again instead of a reference taken earlier.
  std::unique_ptr<Config> config_;
  std::string err_;
};

// Shared opening lines for texts that need addresses and base directories. The order of the three
// addresses is relied on by index: 0 is 2:5020/1, 1 is 2:5020/1.5 and 2 is the zone 1 address. One
// directory is written without a final slash and the other with it, so both spellings get read.
const char* const kBasics =
    "address 2:5020/1 2:5020/1.5 1:2/3@fidonet\n"
    "fileAreaBaseDir /srv/files\n"
    "passFileAreaDir /srv/pass/\n";

// Reads one setting of about every value type: quoted string, flag without a value, yes or no,
// number, directory, list and link settings. `publicGroups` appears twice because its values must
// add up over lines, not replace each other.
TEST_F(ConfigReaderTest, ReadsFieldsOfEveryKind) {
  ASSERT_EQ(ConfigStatus::kOk, read(std::string(kBasics) + "sysopName \"Jane Doe\"\n"
                                                           "advisoryLock\n"
                                                           "ticDirPerLink off\n"
                                                           "maxTicLineLength 120\n"
                                                           "publicGroups A B\n"
                                                           "publicGroups C\n"
                                                           "Link 2:5020/2\n"
                                                           "  ticPassword secret\n"
                                                           "  fileFlavour Crash\n"
                                                           "  autoCreateBaseDir PassThrough\n"
                                                           "  accessGroups A\n"
                                                           "Link 1:2/4\n"
                                                           "  autoCreateBaseDir /srv/new\n"))
      << err_;
  const Config& c = *config_;
  EXPECT_EQ("Jane Doe", c.sysopName);
  EXPECT_EQ(1, c.advisoryLock);
  EXPECT_EQ(0, c.ticDirPerLink);
  EXPECT_EQ(120, c.maxTicLineLength);
  // A directory comes out with exactly one final separator: it is added to /srv/files, and
  // /srv/pass/ below does not get a second one.
  EXPECT_EQ(movra_test::nativePath("/srv/files/"), c.fileAreaBaseDir);
  EXPECT_EQ(movra_test::nativePath("/srv/pass/"), c.passFileAreaDir);
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), c.publicGroups);
  ASSERT_EQ(3u, c.addresses.size());
  EXPECT_EQ("fidonet", c.addresses[2].domain);
  ASSERT_EQ(2u, c.links.size());
  EXPECT_EQ("secret", c.links[0].ticPassword);
  EXPECT_EQ(flCrash, c.links[0].fileFlavour);
  // The word "PassThrough" is recognised in any case and stored in lower case, without the final
  // slash a real directory gets, as the second link shows.
  EXPECT_EQ("passthrough", c.links[0].autoCreateBaseDir);
  EXPECT_EQ(movra_test::nativePath("/srv/new/"), c.links[1].autoCreateBaseDir);
  // A link's own address is the first of ours in its zone.
  EXPECT_EQ(&c.addresses[0], c.links[0].ourAddress);
  // Link 1:2/4 skips the two zone 2 addresses and takes index 2, the first in zone 1. Link
  // 2:5020/2 above stops at index 0 although index 1 is in its zone as well.
  EXPECT_EQ(&c.addresses[2], c.links[1].ourAddress);
}

// The area lines name links whose blocks follow them, so resolving a subscriber has to wait until
// the link is known. An option placed after a link address applies to that subscriber, while one
// placed before the first address applies to the area.
TEST_F(ConfigReaderTest, AreasReferToLinksDefinedLater) {
  ASSERT_EQ(ConfigStatus::kOk,
            read(std::string(kBasics) +
                 "FileArea NODELIST /srv/files/nodelist -a 2:5020/1.5 -d \"Weekly list\" -g N "
                 "-hidden -readLevel 10 2:5020/2 -noExport 2:5020/3 -mandatory\n"
                 "FileArea PASS.AREA passthrough -restricted 2:5020/2 -noMandatory\n"
                 "Link 2:5020/2\n"
                 "  exportDefault no\n"
                 "Link 2:5020/3\n"
                 "  defaultRightsGroups X\n"
                 "  importDefault no\n"))
      << err_;
  // The file spells the name NODELIST. The look-up ignores case, and the second area is fetched in
  // lower case for the same reason.
  FileArea* nodelist = getFileArea(*config_, "nodeList");
  ASSERT_NE(nullptr, nodelist);
  EXPECT_EQ(movra_test::nativePath("/srv/files/nodelist/"), nodelist->directory);
  EXPECT_EQ("Weekly list", nodelist->description);
  EXPECT_EQ("N", nodelist->group);
  EXPECT_EQ(1, nodelist->hidden);
  EXPECT_EQ(10, nodelist->readLevel);
  // `-a` picks our second address here. PASS.AREA below has no `-a` and gets the first one.
  EXPECT_EQ(&config_->addresses[1], nodelist->ourAddress);
  ASSERT_EQ(2u, nodelist->subscribers.size());
  const Subscriber& first = nodelist->subscribers[0];
  EXPECT_EQ(&config_->links[0], first.link());
  // The tuples hold export, import and mandatory in that order. The first subscriber loses export
  // and keeps import. The `-mandatory` at the end of the line follows 2:5020/3, so it does not
  // reach this one.
  EXPECT_EQ((std::tuple{0, 1, 0}),
            std::tuple(first.canExport(), first.canImport(), first.mandatory()));
  // Group N is not among 2:5020/3's defaultRightsGroups: its defaults do not apply.
  const Subscriber& second = nodelist->subscribers[1];
  EXPECT_EQ((std::tuple{1, 1, 1}),
            std::tuple(second.canExport(), second.canImport(), second.mandatory()));

  // The word passthrough stands where a directory would, so the flag is set and the directory
  // stays empty.
  FileArea* pass = getFileArea(*config_, "pass.area");
  ASSERT_NE(nullptr, pass);
  EXPECT_EQ(1, pass->passthrough);
  EXPECT_EQ("", pass->directory);
  EXPECT_EQ(&config_->addresses[0], pass->ourAddress);
  ASSERT_EQ(1u, pass->subscribers.size());
  EXPECT_EQ(0, pass->subscribers[0].mandatory());  // -noMandatory holds in a restricted area too
}

// Runs variables, conditions and nested includes through one file, since they depend on each
// other: an include path is taken relative to the file that names it, and a block opened in one
// file carries on in the next.
TEST_F(ConfigReaderTest, IncludesVariablesAndConditions) {
  // Set from code before reading, so that the `if $module` lines have a value to compare. The
  // second condition uses MOVRA in capitals and must still count as equal, which keeps `lockFile`
  // empty.
  setvar("module", "movra");
  movra_test::setEnvironment("MOVRA_TEST_SYSOP", "Env Sysop");
  // The `../more.conf` here is relative to conf.d, not to the main file's directory. It leads to
  // more.conf, whose `ticPassword` has no Link line of its own and goes to the link opened in this
  // file.
  writeFile(dir_.file("conf.d/links.conf"),
            "Link 2:5020/2\n"
            "include ../more.conf\n");
  writeFile(dir_.file("more.conf"), "  ticPassword from-include\n");
  // The `else` branch names a file that does not exist. Reading succeeds only because lines in a
  // skipped branch are not acted on, includes among them.
  ASSERT_EQ(ConfigStatus::kOk,
            read(std::string(kBasics) + "set base ${configDir}/files\n"
                                        "inboundDir $base/in   # a comment\n"
                                        "sysopName $MOVRA_TEST_SYSOP\n"
                                        "originLine \"Price: $$5 # not a comment\"\n"
                                        "if $module == movra\n"
                                        "  logFileDir $base/log\n"
                                        "else\n"
                                        "  logFileDir /other\n"
                                        "  include missing.conf\n"
                                        "endif\n"
                                        "if $module != MOVRA\n"
                                        "  lockFile /never\n"
                                        "endif\n"
                                        "include conf.d/links.conf\n"))
      << err_;
  std::string base = dir_.path().string() + "/files";
  // The variable name in `$base/in` ends at the slash, and the text after the blank is dropped as
  // a comment.
  EXPECT_EQ(movra_test::nativePath(base + "/in/"), config_->inboundDir);
  EXPECT_EQ(movra_test::nativePath(base + "/log/"), config_->logFileDir);
  // MOVRA_TEST_SYSOP was not defined with `set` or `setvar()`, so its value comes from the
  // environment.
  EXPECT_EQ("Env Sysop", config_->sysopName);
  // `$$` yields a single dollar sign, and a `#` inside quotes is ordinary text, not the start of a
  // comment.
  EXPECT_EQ("Price: $5 # not a comment", config_->originLine);
  EXPECT_EQ("", config_->lockFile);
  ASSERT_EQ(1u, config_->links.size());
  EXPECT_EQ("from-include", config_->links[0].ticPassword);
}

// If `$configDir` were the relative "sub", the include would be looked for below the including
// file's own directory, as sub/sub/more.conf, and not be found.
TEST_F(ConfigReaderTest, ConfigDirIsAbsoluteForARelativeMainFile) {
  writeFile(dir_.file("sub/main.conf"), std::string(kBasics) + "include $configDir/more.conf\n");
  writeFile(dir_.file("sub/more.conf"), "sysopName Included\n");
  std::error_code ec;
  fs::path before = fs::current_path();
  fs::current_path(dir_.path());
  // The status is kept in a variable so that the working directory can be put back before any
  // assertion. A failing ASSERT leaves the test at once, and later tests would then run from
  // inside this temporary directory.
  ConfigStatus status = readConfig("sub/main.conf", &config_, &err_);
  fs::current_path(before, ec);
  ASSERT_EQ(ConfigStatus::kOk, status) << err_;
  EXPECT_EQ("Included", config_->sysopName);
}

// A missing main file has a status of its own, so a caller can tell it from a file with mistakes
// in it. A missing include is different: it yields `kError`, as the MissingInclude case shows.
TEST_F(ConfigReaderTest, MissingMainFileIsNotFound) {
  EXPECT_EQ(ConfigStatus::kNotFound, readConfig(dir_.file("none.conf"), &config_, &err_));
  EXPECT_EQ(nullptr, config_);
}

TEST_F(ConfigReaderTest, DefaultFileComesFromTheEnvironment) {
  writeFile(main(), kBasics);
  movra_test::setEnvironment("CORVANE_CONFIG", main());
  EXPECT_EQ(main(), defaultConfigFileName());
  // An empty name makes `readConfig()` use the default file. The name it settled on is kept in the
  // configuration, which the next check reads back.
  ASSERT_EQ(ConfigStatus::kOk, readConfig("", &config_, &err_)) << err_;
  EXPECT_EQ(main(), getConfigFileName(*config_));
  // The environment belongs to the whole process, so the variable is removed again before other
  // tests run.
  movra_test::unsetEnvironment("CORVANE_CONFIG");
}

// Every refused line names file and line, shows the line and points at the offending word.
TEST_F(ConfigReaderTest, AreasWithoutACharsetOfTheirOwnTakeTheGlobalOne) {
  // File and BBS areas fall back to `descCharset`, echo and netmail areas to `messageCharset`. The
  // charset names are written in mixed case on purpose, since matching must ignore case. LATIN-1
  // and UTF-8 appear only for messages: descriptions accept just CP437 and CP866.
  ASSERT_EQ(ConfigStatus::kOk,
            read(std::string(kBasics) + "descCharset cp866\n"
                                        "messageCharset Utf-8\n"
                                        "FileArea RU /f/ru\n"
                                        "FileArea DE /f/de -charset CP437\n"
                                        "BbsArea UP /b/up -charset cp437\n"
                                        "BbsArea DOWN /b/down\n"
                                        "EchoArea ANN /m/ann\n"
                                        "EchoArea OLD /m/old -charset latin-1\n"
                                        "NetmailArea NET /m/net -charset CP866\n"))
      << err_;
  Config& c = *config_;
  EXPECT_EQ(TextCharset::kCp866, descriptionCharset(c, *getFileArea(c, "RU")));
  EXPECT_EQ(TextCharset::kCp437, descriptionCharset(c, *getFileArea(c, "DE")));
  ASSERT_EQ(2u, c.bbsAreas.size());
  EXPECT_EQ(TextCharset::kCp437, descriptionCharset(c, c.bbsAreas[0]));
  EXPECT_EQ(TextCharset::kCp866, descriptionCharset(c, c.bbsAreas[1]));
  ASSERT_EQ(2u, c.echoAreas.size());
  EXPECT_EQ(TextCharset::kUtf8, messageCharset(c, c.echoAreas[0]));
  EXPECT_EQ(TextCharset::kLatin1, messageCharset(c, c.echoAreas[1]));
  ASSERT_EQ(1u, c.netmailAreas.size());
  EXPECT_EQ(TextCharset::kCp866, messageCharset(c, c.netmailAreas[0]));
  // This echo area has no `-charset`, yet its charset counts as given because the global setting
  // supplies one.
  EXPECT_TRUE(messageCharsetGiven(c, c.echoAreas[0]));
  // Without messageCharset, messages are in descCharset.
  ASSERT_EQ(ConfigStatus::kOk, read(std::string(kBasics) + "descCharset CP866\nEchoArea E /e\n"));
  // The chain for a message area is its own `-charset`, then `messageCharset`, then `descCharset`,
  // then CP437. This is the third step, and `config_` is used instead of `c`, which was bound
  // before the file was read again.
  EXPECT_EQ(TextCharset::kCp866, messageCharset(*config_, config_->echoAreas[0]));
  EXPECT_TRUE(messageCharsetGiven(*config_, config_->echoAreas[0]));
  // Unset, every charset is CP437 and none was given: what movra wrote before charsets could
  // be chosen.
  ASSERT_EQ(ConfigStatus::kOk, read(std::string(kBasics) + "FileArea A /a\nEchoArea E /e\n"));
  EXPECT_EQ(TextCharset::kCp437, descriptionCharset(*config_, *getFileArea(*config_, "A")));
  EXPECT_EQ(TextCharset::kCp437, messageCharset(*config_, config_->echoAreas[0]));
  EXPECT_FALSE(messageCharsetGiven(*config_, config_->echoAreas[0]));
}

// A configuration that does not read: the error names the file, the line and the word, and
// shows the line with a caret under the word.
struct ConfigErrorCase {
  // Also becomes the last part of the test's name, so it has to be unique in the table and made of
  // characters GoogleTest accepts there: letters, digits and underscores.
  const char* name;
  // The entire main file. `kBasics` is not put in front, so the line numbers in `error` count from
  // the first line of this text.
  std::string text;
  // After "<main file>:"; "{dir}" stands for the temp directory, and an error that starts with
  // it names another file of its own.
  std::string error;
  // For a case that needs a path found only on POSIX systems. It defaults to false, so entries
  // leave it out unless they need it.
  bool posixOnly = false;
};

// Names the case in the test's listing, instead of its bytes.
void PrintTo(const ConfigErrorCase& c, std::ostream* os) {
  *os << c.name;
}

// Expected errors have three parts: line number and message, the line as written, and a caret
// line. In BadSecondAddress the caret follows 17 blanks, 8 for "address " and 9 for the first
// address. MissingCharsetValue puts it just past the end of the line. Control bytes are shown as
// question marks. Address parts above 65535 must be refused, not wrapped: 65538 cut to 16 bits
// would pass as 2. The BinaryData string is split because the "b" would otherwise be read as part
// of the hex escape.
const ConfigErrorCase kConfigErrorCases[] = {
    {"UnknownKeyword", "Adress 2:5020/1\n", "1: unknown keyword \"Adress\"\nAdress 2:5020/1\n^\n"},
    {"BadSecondAddress", "address 2:5020/1 2:50x0/2\n",
     "1: bad value \"2:50x0/2\" for \"address\": expected an address such as 2:5020/1\n"
     "address 2:5020/1 2:50x0/2\n                 ^\n"},
    {"AddressOutOfRange", "address 2:65536/1\n",
     "1: bad value \"2:65536/1\" for \"address\": expected an address such as 2:5020/1\n"
     "address 2:65536/1\n        ^\n"},
    {"LinkAddressOutOfRange", "Link 2:5020/65538\n",
     "1: bad address \"2:5020/65538\"\nLink 2:5020/65538\n     ^\n"},
    {"SubscriberAddressOutOfRange", "address 2:5020/1\nFileArea A /a 2:5020/1.65537\n",
     "2: bad link address \"2:5020/1.65537\"\nFileArea A /a 2:5020/1.65537\n              ^\n"},
    {"UnterminatedQuote", "sysopName \"Jane Doe\n",
     "1: unterminated quote\nsysopName \"Jane Doe\n          ^\n"},
    {"UnquotedBlank", "sysopName Jane Doe\n",
     "1: unexpected word after the value of \"sysopName\" (quote values with blanks)\n"
     "sysopName Jane Doe\n               ^\n"},
    {"MissingInclude", "\ninclude nothere.conf\n",
     "2: cannot read include file: {dir}nothere.conf: No such file or directory\n"
     "include nothere.conf\n        ^\n"},
    {"IncludeOfADevice", "include /dev/zero\n",
     "1: cannot read include file: /dev/zero: is not a regular file\ninclude /dev/zero\n"
     "        ^\n",
     true},
    {"IncludeLoop", "include loop.conf\n",
     "{dir}loop.conf:1: include loop: \"movra.conf\"\ninclude movra.conf\n        ^\n"},
    {"BinaryData",
     "sysopName a\x01\x02"
     "b\n",
     "1: binary data in configuration file\nsysopName a??b\n           ^\n"},
    {"LinkSettingBeforeAnyLink", "ticPassword x\n",
     "1: \"ticPassword\" is a link setting: put it after a \"Link\" line\nticPassword x\n^\n"},
    {"BadYesOrNo", "advisoryLock maybe\n",
     "1: bad value \"maybe\" for \"advisoryLock\": expected yes or no\n"
     "advisoryLock maybe\n             ^\n"},
    {"NumberOutOfRange", "descIndent 300\n",
     "1: bad value \"300\" for \"descIndent\": expected a number from 0 to 255\n"
     "descIndent 300\n           ^\n"},
    {"UndefinedVariable", "inboundDir $NO_SUCH_VARIABLE_HERE/in\n",
     "1: undefined variable \"NO_SUCH_VARIABLE_HERE\"\ninboundDir $NO_SUCH_VARIABLE_HERE/in\n"
     "           ^\n"},
    {"UnknownAreaOption", "address 2:5020/1\nFileArea A /a -q 2:5020/2\n",
     "2: unknown option \"-q\"\nFileArea A /a -q 2:5020/2\n              ^\n"},
    {"UndefinedLink", "address 2:5020/1\nFileArea A /a 2:5020/9\n",
     "2: no \"Link\" is defined for 2:5020/9\nFileArea A /a 2:5020/9\n              ^\n"},
    {"NotOurAddress", "address 2:5020/1\nFileArea A /a -a 2:5020/7\n",
     "2: 2:5020/7 is not one of our addresses (see \"address\")\n"
     "FileArea A /a -a 2:5020/7\n                 ^\n"},
    {"AreaDefinedTwice", "address 2:5020/1\nFileArea A /a\nFileArea a /b\n",
     "3: file area \"a\" is defined twice\nFileArea a /b\n         ^\n"},
    {"IfWithoutEndif", "if a == a\nsysopName x\n", "1: \"if\" without \"endif\"\nif a == a\n^\n"},
    {"PassthroughWithABase", "EchoArea E passthrough -b jam\n",
     "1: a passthrough area has no message base: drop its \"-b\"\n"
     "EchoArea E passthrough -b jam\n           ^\n"},
    {"UnknownMessageCharset", "messageCharset KOI8-R\n",
     "1: bad value \"KOI8-R\" for \"messageCharset\": expected CP437, CP866, LATIN-1 or UTF-8\n"
     "messageCharset KOI8-R\n               ^\n"},
    {"DescCharsetOfMessagesOnly", "descCharset utf-8\n",
     "1: bad value \"utf-8\" for \"descCharset\": expected CP437 or CP866\n"
     "descCharset utf-8\n            ^\n"},
    {"FileAreaCharsetOfMessagesOnly", "address 2:5020/1\nFileArea A /a -charset LATIN-1\n",
     "2: bad charset \"LATIN-1\" for \"-charset\": expected CP437 or CP866\n"
     "FileArea A /a -charset LATIN-1\n                       ^\n"},
    {"MissingCharsetValue", "EchoArea E /e -charset\n",
     "1: missing value after \"-charset\"\nEchoArea E /e -charset\n                      ^\n"},
    {"UnknownAreaCharset", "NetmailArea N /n -charset koi8\n",
     "1: bad charset \"koi8\" for \"-charset\": expected CP437, CP866, LATIN-1 or UTF-8\n"
     "NetmailArea N /n -charset koi8\n                          ^\n"},
    {"BadUnpackerSignature", "Unpacker zipInternal 0 +1-1\n",
     "1: bad signature \"+1-1\": expected 1 to 64 hex bytes\n"
     "Unpacker zipInternal 0 +1-1\n                       ^\n"},
};

// Joins the fixture, for `read()` and the temporary directory, with the parameter interface, so
// that each table entry runs as a separate test in a fresh directory.
class ConfigErrorTest : public ConfigReaderTest,
                        public ::testing::WithParamInterface<ConfigErrorCase> {
 protected:
  // Builds the full message at run time, as the temporary directory's path is not known when the
  // table is written.
  std::string expectedError() const {
    std::string error = GetParam().error;
    if (size_t at = error.find("{dir}"); at != std::string::npos) {
      // The 5 is the length of "{dir}". The table writes "{dir}nothere.conf" with nothing in
      // between, so `dir_.file("")` has to end with a separator.
      error.replace(at, 5, dir_.file(""));
      // A placeholder at the very start means the error lies in another file, as in IncludeLoop,
      // so the main file's name must not be put before it. In MissingInclude the placeholder comes
      // later in the text and the prefix is still needed.
      if (at == 0) return error;
    }
    return main() + ":" + error;
  }
};

TEST_P(ConfigErrorTest, NamesFileLineAndWord) {
  if (GetParam().posixOnly && movra_test::onWindows()) GTEST_SKIP() << "it reads /dev/zero";
  // Written for every case, though only IncludeLoop names it. Together with the main file it forms
  // the loop movra.conf, loop.conf, movra.conf.
  writeFile(dir_.file("loop.conf"), "include movra.conf\n");
  EXPECT_EQ(ConfigStatus::kError, read(GetParam().text));
  EXPECT_EQ(expectedError(), err_);
}

INSTANTIATE_TEST_SUITE_P(Errors, ConfigErrorTest, ::testing::ValuesIn(kConfigErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What is found only once every line is read (names defined twice, links named twice or never
// defined, addresses that are not ours) comes after any error of a later line, and in one order
// however the lines are arranged: second definitions, our addresses, then the areas' links in
// line order.
TEST_F(ConfigReaderTest, ErrorsFoundAfterTheLastLineComeInAFixedOrder) {
  // A line of 40 links defined after it, the last one repeating the 30th.
  std::string manyLinks = "FileArea M /m", manyBlocks;
  // The Link blocks are collected separately so that they can be placed after the area line, which
  // leaves all 40 names unresolved while that line is read.
  for (int node = 1; node <= 40; ++node) {
    manyLinks += " 2:5021/" + std::to_string(node);
    manyBlocks += "Link 2:5021/" + std::to_string(node) + "\n";
  }
  // Taken before the repeated link is appended. The extra 1 steps over its leading blank, so the
  // value is both the column of the repeated address and the number of blanks before the caret.
  const size_t repeatedAt = manyLinks.size() + 1;
  manyLinks += " 2:5021/30";
  // Links after options with values, and after a variable that stands for an option: the caret
  // stays under the link named, found again from the line as written.
  const std::string afterOptions =
      "FileArea A /a -d \"two  words\" -g G 2:5020/2 -noExport -scanCommand \"x -y\" 2:5020/9";
  // `$OPT` expands from 4 characters to the 9 of "-noExport". A column counted in the expanded
  // line would put the caret 5 places too far right.
  const std::string afterVariable = "FileArea A /a 2:5020/2 $OPT 2:5020/9 -export";
  struct Case {
    std::string text;
    std::string error;  // after "<main>:"
  } cases[] = {
      {"address 2:5020/1\n" + manyLinks + "\n" + manyBlocks,
       "2: link 2:5021/30 is listed twice\n" + manyLinks + "\n" + std::string(repeatedAt, ' ') +
           "^\n"},
      {"address 2:5020/1\nLink 2:5020/2\nFileArea A /a 2:5020/2 -noExport 2:5020/2\n",
       "3: link 2:5020/2 is listed twice\nFileArea A /a 2:5020/2 -noExport 2:5020/2\n"
       "                                 ^\n"},
      {"address 2:5020/1\nFileArea A /a\nFileArea a /b\nsysopName x y\n",
       "4: unexpected word after the value of \"sysopName\" (quote values with blanks)\n"
       "sysopName x y\n            ^\n"},
      {"address 2:5020/1\nLink 2:5020/2\nFileArea A /a 2:5020/2 2:5020/2\nFileArea B /b\n"
       "FileArea b /c -a 2:5020/7\n",
       "5: file area \"b\" is defined twice\nFileArea b /c -a 2:5020/7\n         ^\n"},
      {"address 2:5020/1\nLink 2:5020/2\nEchoArea E /e\nEchoArea e /f\nLink 2:5020/2\n",
       "5: link 2:5020/2 is defined twice\nLink 2:5020/2\n     ^\n"},
      {"address 2:5020/1\nLink 2:5020/2\nFileArea A /a 2:5020/2 2:5020/2\n"
       "FileArea B /b -a 2:5020/7\n",
       "4: 2:5020/7 is not one of our addresses (see \"address\")\n"
       "FileArea B /b -a 2:5020/7\n                 ^\n"},
      {"address 2:5020/1\nLink 2:5020/2\nFileArea A /a 2:5020/3\nFileArea B /b 2:5020/2 2:5020/2\n",
       "3: no \"Link\" is defined for 2:5020/3\nFileArea A /a 2:5020/3\n              ^\n"},
      {"address 2:5020/1\nLink 2:5020/2\nFileArea B /b 2:5020/2 2:5020/2\nFileArea A /a 2:5020/3\n",
       "3: link 2:5020/2 is listed twice\nFileArea B /b 2:5020/2 2:5020/2\n"
       "                       ^\n"},
      {"address 2:5020/1\n" + afterOptions + "\nLink 2:5020/2\n",
       "2: no \"Link\" is defined for 2:5020/9\n" + afterOptions + "\n" +
           std::string(afterOptions.find("2:5020/9"), ' ') + "^\n"},
      {"address 2:5020/1\nset OPT -noExport\n" + afterVariable + "\nLink 2:5020/2\n",
       "3: no \"Link\" is defined for 2:5020/9\n" + afterVariable + "\n" +
           std::string(afterVariable.find("2:5020/9"), ' ') + "^\n"},
      {"address 2:5020/1\nFileArea A /a 2:5020/3 2:5020/3@fidonet\nLink 2:5020/3\n",
       "2: link 2:5020/3@fidonet is listed twice\nFileArea A /a 2:5020/3 2:5020/3@fidonet\n"
       "                       ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConfigStatus::kError, read(c.text));
    EXPECT_EQ(main() + ":" + c.error, err_);
  }
}

// A Link block stays open until the next Link line: defaults it sets after an area line that
// names the link still count for that area.
TEST_F(ConfigReaderTest, LinkDefaultsAndOurAddressesSetAfterTheLinesThatUseThem) {
  // The final `address` line adds to the first one, giving 2:5020/1, 1:2/3 and 2:5020/1.5 at
  // indexes 0 to 2. Earlier lines already use 2:5020/1.5, so our addresses can be checked only
  // after that last line.
  ASSERT_EQ(ConfigStatus::kOk,
            read("address 2:5020/1\n"
                 "Link 2:5020/2\n"
                 "FileArea A /a 2:5020/2 2:5020/3 -noImport\n"
                 "  exportDefault no\n"
                 "  ourAddress 2:5020/1.5\n"  // not ours yet: the next one still wins
                 "  ourAddress 2:5020/1\n"
                 "Link 2:5020/3\n"
                 "BadArea BAD1 /b1 -a 2:5020/1.5\n"
                 "BadArea BAD2 /b2\n"  // starts the bad area afresh, with the default address
                 "Link 1:2/4@fidonet\n"
                 "FileArea B /b 1:2/4\n"
                 "Link 1:2/4@othernet\n"
                 "address 1:2/3 2:5020/1.5\n"))
      << err_;
  Config& c = *config_;
  FileArea* a = getFileArea(c, "A");
  ASSERT_NE(nullptr, a);
  ASSERT_EQ(2u, a->subscribers.size());
  const Subscriber& first = a->subscribers[0];
  // Export is off because of the `exportDefault no` that follows the area line in the still open
  // block. The `-noImport` comes after 2:5020/3 and leaves this subscriber alone.
  EXPECT_EQ((std::tuple{&c.links[0], 0, 1, 0}),
            std::tuple(first.link(), first.canExport(), first.canImport(), first.mandatory()));
  const Subscriber& second = a->subscribers[1];
  EXPECT_EQ((std::tuple{&c.links[1], 1, 0, 0}),
            std::tuple(second.link(), second.canExport(), second.canImport(), second.mandatory()));
  // `ourAddress` was given twice in this block and the later value, 2:5020/1, is the one in force.
  EXPECT_EQ(&c.addresses[0], c.links[0].ourAddress);
  // The second BadArea line replaces the first completely. Had the `-a` of BAD1 survived, this
  // would point at index 2.
  EXPECT_EQ(&c.addresses[0], c.badArea.ourAddress);
  EXPECT_EQ("BAD2", c.badArea.name);
  EXPECT_EQ(&c.addresses[1], c.links[2].ourAddress);  // the first of ours in zone 1
  // Without a domain, an area's link is the one the look-up finds among all links.
  ASSERT_EQ(1u, getFileArea(c, "B")->subscribers.size());
  EXPECT_EQ(getLink(c, "1:2/4"), getFileArea(c, "B")->subscribers[0].link());
}

// A subscriber's rights come from its link's defaults the same way whether the Link block was
// closed before the area line, is still open, or comes after it.
TEST_F(ConfigReaderTest, SubscriberRightsDoNotDependOnWhereTheLinkBlockIs) {
  // Covers a default for each right, one limited to a group and one on a link with a domain, which
  // the area line names without it. The 2:5020/7 block stands last so that it is still open when
  // `lastDefault` is appended.
  const std::string links =
      "Link 2:5020/2\n  exportDefault no\n"
      "Link 2:5020/3\n  importDefault no\n"
      "Link 2:5020/4\n  mandatoryDefault yes\n"
      "Link 2:5020/5\n  defaultRightsGroups X\n  exportDefault no\n"
      "Link 2:5020/6@fidonet\n  importDefault no\n"
      "Link 2:5020/7\n";
  // The closing `-noExport` belongs to 2:5020/7 only. Area R has group X and `-restricted`, to
  // contrast with area A in group N.
  const std::string areas =
      "FileArea A /a -g N 2:5020/2 2:5020/3 2:5020/4 2:5020/5 2:5020/6 2:5020/7 -noExport\n"
      "FileArea R /r -g X -restricted 2:5020/5 2:5020/3 -noMandatory\n";
  const std::string lastDefault = "  mandatoryDefault yes\n";  // for 2:5020/7, after the areas
  using Rights = std::tuple<std::string, int, int, int>;
  // Columns are link, export, import and mandatory. 2:5020/5 keeps export because its defaults are
  // limited to group X and this area is in N. 2:5020/7 loses export through its option and becomes
  // mandatory through `lastDefault`.
  const std::vector<Rights> wantA = {{"2:5020/2", 0, 1, 0},         {"2:5020/3", 1, 0, 0},
                                     {"2:5020/4", 1, 1, 1},         {"2:5020/5", 1, 1, 0},
                                     {"2:5020/6@fidonet", 1, 0, 0}, {"2:5020/7", 0, 1, 1}};
  // In group X the `exportDefault no` of 2:5020/5 does apply, and `-restricted` makes it
  // mandatory. For 2:5020/3 the `-noMandatory` after it lifts that again.
  const std::vector<Rights> wantR = {{"2:5020/5", 0, 1, 1}, {"2:5020/3", 1, 0, 0}};
  // Looks the area up through `config_` on every call, so the same lambda serves both rounds of
  // the loop below.
  auto rights = [&](const char* area) {
    std::vector<Rights> got;
    for (const Subscriber& s : getFileArea(*config_, area)->subscribers) {
      got.emplace_back(aka2str(s.link()->address), s.canExport(), s.canImport(), s.mandatory());
    }
    return got;
  };
  // In the first order the blocks up to 2:5020/6 are closed before the area lines and 2:5020/7 is
  // still open. In the second order all blocks come after the areas. The expected rights are the
  // same for both.
  for (const std::string& order : {links + areas + lastDefault, areas + links + lastDefault}) {
    SCOPED_TRACE(order);
    ASSERT_EQ(ConfigStatus::kOk, read("address 2:5020/1\n" + order)) << err_;
    EXPECT_EQ(wantA, rights("A"));
    EXPECT_EQ(wantR, rights("R"));
  }
}

// Files that would take unbounded time or memory to read are errors at the line that does it.
TEST_F(ConfigReaderTest, BoundsOnExpansionIncludesAndLines) {
  // Nine doublings of 1 KiB by eight, as a hostile file might try.
  std::string doubling = "set V0 " + std::string(1024, 'x') + "\n";
  for (int i = 1; i <= 9; ++i) {
    doubling += "set V" + std::to_string(i) + " ";
    for (int k = 0; k < 8; ++k) doubling += "$V" + std::to_string(i - 1);
    doubling += "\n";
  }
  std::string deep;
  // A chain in which each variable adds one "x" to the one before, so that the depth grows while
  // the text stays short. The loop writes one line more than the allowed depth, and that last line
  // is the one refused.
  for (unsigned i = 0; i <= kMaxVariableDepth; ++i) {
    deep +=
        "set D" + std::to_string(i + 1) + " x" + (i == 0 ? "" : "$D" + std::to_string(i)) + "\n";
  }
  // Each file includes the next. The last one names a file that is not written, which does not
  // matter because the depth bound stops the reader first.
  for (unsigned i = 0; i <= kMaxIncludeDepth; ++i) {
    writeFile(dir_.file("inc" + std::to_string(i) + ".conf"),
              "include inc" + std::to_string(i + 1) + ".conf\n");
  }
  struct Case {
    std::string text;
    std::string start;  // of the error, after "<file>:"
  } cases[] = {
      {doubling, "3: the line expands to more than 65536 bytes\n"},
      {deep, std::to_string(kMaxVariableDepth + 1) + ": variables set from variables more than " +
                 std::to_string(kMaxVariableDepth) + " levels deep\n"},
      {"sysopName " + std::string(kMaxConfigLine, 'y') + "\n",
       "1: line longer than " + std::to_string(kMaxConfigLine) + " bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(ConfigStatus::kError, read(c.text));
    // A result of 0 from `find()` means the error starts with the expected text. The rest, which
    // quotes the line, is left unchecked except for its size.
    EXPECT_EQ(0u, err_.find(main() + ":" + c.start)) << err_.substr(0, 300);
    // The refused lines run to about 64 KiB, so a message that quoted them whole would fail here.
    EXPECT_LT(err_.size(), 1000u);
  }
  EXPECT_EQ(ConfigStatus::kError, read("include inc0.conf\n"));
  // The main file counts as the first level, inc0.conf as the second and so on. The file at the
  // last allowed level is therefore numbered two below the bound, and its include line is the one
  // refused.
  const std::string last = dir_.file("inc" + std::to_string(kMaxIncludeDepth - 2) + ".conf");
  EXPECT_EQ(0u, err_.find(last + ":1: includes nested more than " +
                          std::to_string(kMaxIncludeDepth) + " files deep\n"))
      << err_;
  // Up to the bounds, all is read.
  EXPECT_EQ(ConfigStatus::kOk, read("set A " + std::string(60000, 'a') + "\nsysopName $A\n"))
      << err_;
}

// A big file is read in blocks: lines that cross a block's end, a line near the longest allowed
// and CR LF line ends come out whole, with the offsets that edits of the file rely on.
TEST_F(ConfigReaderTest, LinesAcrossBlocksKeepTheirTextAndOffsets) {
  // The byte-order mark is a separate literal because the "a" of "address" would otherwise be
  // taken as another digit of the last hex escape.
  std::string text =
      "\xEF\xBB\xBF"
      "address 2:5020/1\r\nLink 2:5020/2\r\n";
  for (int i = 0; i < 3000; ++i) {
    text += "FileArea AREA" + std::to_string(i) + " /srv/files/area" + std::to_string(i) +
            " -d \"Area number " + std::to_string(i) + "\" 2:5020/2" + (i % 2 ? "\r\n" : "\n");
    // The keyword, blank and two quotes take 13 characters, so the line is one byte short of
    // `kMaxConfigLine`, and its newline fills that last byte.
    if (i == 1500) text += "originLine \"" + std::string(kMaxConfigLine - 14, 'o') + "\"\n";
  }
  ASSERT_EQ(ConfigStatus::kOk, read(text)) << err_.substr(0, 300);
  EXPECT_EQ(3000u, config_->fileAreas.size());
  EXPECT_EQ("Area number 2999", config_->fileAreas.back().description);
  EXPECT_EQ(kMaxConfigLine - 14, config_->originLine.size());

  const std::string content = text.substr(3);  // offsets count from after the byte-order mark
  // The same file is now read with the line reader directly, as the parsed configuration says
  // nothing about offsets.
  ConfigLineReader reader;
  ASSERT_EQ(ReadStatus::kLine, reader.open(main(), &err_)) << err_;
  ConfigLine line;
  long expectedStart = 0;
  unsigned lines = 0;
  while (reader.next(&line, &err_) == ReadStatus::kLine) {
    ++lines;
    // Lines must join without a gap: a line starts where the one before it ended.
    ASSERT_EQ(expectedStart, line.start) << line.lineNumber;
    ASSERT_EQ(content.substr(line.start, line.text.size()), line.text) << line.lineNumber;
    // `end` lies just after the newline, while `text` stops before the line end. For CR LF lines
    // the two therefore differ by two bytes.
    ASSERT_EQ('\n', content[line.end - 1]) << line.lineNumber;
    // Reading a line again from its stored offsets must give the same text, which is what errors
    // found at the end depend on to show their line.
    ASSERT_EQ(line.text, rereadConfigLine(main(), line.start, line.end)) << line.lineNumber;
    expectedStart = line.end;
  }
  // 3000 areas, the address and Link lines, and the one long line.
  EXPECT_EQ(3003u, lines);
  // The last line ends exactly at the end of the content, so nothing after it was left unread.
  EXPECT_EQ(static_cast<long>(content.size()), expectedStart);
}

// The errors found once every line is read show their line as it stands in its file, read again
// from there: in an included file with a byte-order mark and CR LF ends, after a line longer than
// a read block, or in the main file after such an include.
TEST_F(ConfigReaderTest, ErrorsFoundAtTheEndShowTheirLineFromItsFile) {
  const std::string longLine = "originLine \"" + std::string(kMaxConfigLine - 14, 'o') + "\"\r\n";
  // Besides area links, the cases cover `-a` and `robotArea`, which are also checked at the end.
  // For the line indented with a tab, the caret line repeats the tab before its 33 blanks so that
  // the caret lines up at any tab width.
  struct Case {
    std::string included;  // after the long line
    std::string mainLine;  // after the include
    std::string error;     // after the file's name
  } cases[] = {
      {"FileArea A /a 2:5020/2 2:5020/9\r\n", "",
       "2: no \"Link\" is defined for 2:5020/9\nFileArea A /a 2:5020/2 2:5020/9\n" +
           std::string(23, ' ') + "^\n"},
      {"FileArea A /a 2:5020/2\r\n\tFileArea B /b 2:5020/2 -noExport 2:5020/2@fidonet\r\n", "",
       "3: link 2:5020/2@fidonet is listed twice\n\tFileArea B /b 2:5020/2 -noExport "
       "2:5020/2@fidonet\n\t" +
           std::string(33, ' ') + "^\n"},
      {"FileArea A /a -a 2:5020/7 2:5020/2\r\n", "",
       "2: 2:5020/7 is not one of our addresses (see \"address\")\n"
       "FileArea A /a -a 2:5020/7 2:5020/2\n                 ^\n"},
      {"robotArea NOSUCH\r\n", "",
       "2: robotArea \"NOSUCH\" is no NetmailArea\nrobotArea NOSUCH\n          ^\n"},
      {"FileArea A /a 2:5020/2\r\n", "FileArea B /b 2:5020/3",
       "3: no \"Link\" is defined for 2:5020/3\nFileArea B /b 2:5020/3\n              ^\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.included + c.mainLine);
    writeFile(dir_.file("areas.conf"), "\xEF\xBB\xBF" + longLine + c.included);
    EXPECT_EQ(ConfigStatus::kError,
              read("address 2:5020/1\ninclude areas.conf\n" + c.mainLine + "\nLink 2:5020/2\n"));
    // A case with a `mainLine` has its mistake there, so the error must name the main file even
    // though the included one was read in between.
    EXPECT_EQ((c.mainLine.empty() ? dir_.file("areas.conf") : main()) + ":" + c.error, err_);
  }
}

TEST_F(ConfigReaderTest, ParseLineAddsAnAreaOrLeavesTheConfigAlone) {
  ASSERT_EQ(ConfigStatus::kOk, read(std::string(kBasics) + "Link 2:5020/2\n")) << err_;
  std::string err;
  // `parseLine()` works on a configuration already read and returns 0 when the line was taken, 1
  // when it was refused.
  EXPECT_EQ(0, parseLine("FileArea NEW.AREA /srv/files/new -a 2:5020/1 -d \"x y\" 2:5020/2",
                         *config_, &err))
      << err;
  FileArea* added = getFileArea(*config_, "new.area");
  ASSERT_NE(nullptr, added);
  EXPECT_EQ("x y", added->description);
  ASSERT_EQ(1u, added->subscribers.size());

  // Refused in turn for a link that is not defined, a name already in use, an address that is not
  // ours, a line that is no area, and an area without a directory. The count must stay at 1 after
  // each.
  for (const char* refused : {"FileArea BAD /x 2:5020/99", "FileArea NEW.AREA /again",
                              "FileArea BAD2 /x -a 9:9/9", "sysopName Other", "FileArea X"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(1, parseLine(refused, *config_, &err));
    EXPECT_EQ(1u, config_->fileAreas.size());
  }
  // An added line is written into a file, so it may be no longer than the reader takes.
  const std::string longLine =
      "FileArea LONG /x -d \"" + std::string(kMaxConfigLine, 'd') + "\" 2:5020/2";
  EXPECT_EQ(1, parseLine(longLine, *config_, &err));
  // "(added line)" takes the place of a file name. Only the first 160 characters of the long line
  // are quoted, with the caret at its start.
  EXPECT_EQ("(added line):1: line longer than 65536 bytes\n" + longLine.substr(0, 160) + "\n^\n",
            err);
  EXPECT_EQ(1u, config_->fileAreas.size());
  // The line an error found at its end points into is the added one, as there is no file.
  EXPECT_EQ(1, parseLine("FileArea BAD /x 2:5020/2 2:5020/99", *config_, &err));
  EXPECT_EQ(
      "(added line):1: no \"Link\" is defined for 2:5020/99\nFileArea BAD /x 2:5020/2 2:5020/99\n" +
          std::string(25, ' ') + "^\n",
      err);
  // The line above names one good link before the bad one, so a half-built area must not remain.
  // The next check compares pointers to show that the area added earlier was neither moved nor
  // replaced.
  EXPECT_EQ(nullptr, getFileArea(*config_, "bad"));
  EXPECT_EQ(added, getFileArea(*config_, "NEW.AREA"));
}

TEST_F(ConfigReaderTest, LookUps) {
  // The two links differ only in their domain, to show when a look-up needs it and what decides
  // when it is left out.
  ASSERT_EQ(ConfigStatus::kOk,
            read(std::string(kBasics) + "NetmailArea NETMAIL /srv/msg/netmail -b jam\n"
                                        "EchoArea ANNOUNCE /srv/msg/announce -b msg -dropSeenBy\n"
                                        "EchoArea NOBASE passthrough\n"
                                        "BadArea BAD /srv/msg/bad\n"
                                        "Link 1:2/4@fidonet\n"
                                        "Link 1:2/4@othernet\n"
                                        "FileArea A /a 1:2/4@othernet\n"))
      << err_;
  Config& c = *config_;
  EXPECT_EQ(MSGTYPE_JAM, getNetMailArea(c, "netmail")->baseType);
  // ANNOUNCE exists, but as an echo area, and this look-up searches netmail areas only.
  EXPECT_EQ(nullptr, getNetMailArea(c, "announce"));
  EXPECT_EQ(1, getArea(c, "Announce")->dropSeenBy);
  EXPECT_EQ(MSGTYPE_PASSTHROUGH, getArea(c, "nobase")->baseType);
  // An unknown name yields the bad area instead of null, so its caller gets somewhere to put the
  // message.
  EXPECT_EQ(&c.badArea, getArea(c, "unknown"));
  EXPECT_EQ("BAD", c.badArea.name);

  EXPECT_EQ(&c.links[0], getLink(c, "1:2/4@FidoNet"));
  // The domain may also come first, separated by `#`, and means the same as `1:2/4@othernet`.
  // Above, the domain matches in any case.
  EXPECT_EQ(&c.links[1], getLink(c, "othernet#1:2/4"));
  // Text that is no address gives null, just like a valid address without a link on the next line.
  EXPECT_EQ(nullptr, getLink(c, "not an address"));
  EXPECT_EQ(nullptr, getLink(c, "1:2/5"));
  // Without a domain both links match; the one subscribed to the area wins.
  EXPECT_EQ(&c.links[1], getLinkForFileArea(c, "1:2/4", *getFileArea(c, "A")));

  EXPECT_TRUE(isOurAka(c, c.addresses[1]));
  Addr other;
  // Our zone 1 address is 1:2/3@fidonet. A different domain makes it a foreign address, while
  // leaving the domain out matches, as the last check shows.
  ASSERT_TRUE(string2addr("1:2/3@othernet", &other));
  EXPECT_FALSE(isOurAka(c, other));
  ASSERT_TRUE(string2addr("1:2/3", &other));
  EXPECT_TRUE(isOurAka(c, other));
}

}  // namespace
}  // namespace corvane
