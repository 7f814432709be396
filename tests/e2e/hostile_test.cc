// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What links and strangers can send: names that reach out of the node, symbolic links, values
// that would break the configuration. Each case runs on a fresh node beside a sentinel tree
// outside it, which must be exactly as it was afterwards.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>

#include "corvane/config.h"
#include "corvane/config_lookup.h"
#include "corvane/config_reader.h"
#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Plants one hostile TIC, file or symbolic link per case in a fresh node, runs the tosser and
// judges the outcome by the log, the files and the configuration. One parameterized test body
// serves the whole table: it builds the node, fingerprints the sentinel tree, calls the case's
// `arrange`, runs movra, calls its `check` and fingerprints the sentinel again. Since `arrange`
// comes before the configuration is written, lines it adds to the node take effect. The TIC
// helpers compute Size and Crc from given content, so a case can make everything agree except the
// one thing it attacks.
std::string crcText(const std::string& content) {
  // The CRC has 32 bits, so the text is exactly eight digits and a terminator, which fits in 16
  // bytes; 0x1A2B gives "00001A2B".
  char text[16];
  std::snprintf(text, sizeof text, "%08lX",
                crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
  return text;
}

// A TIC file from 2:5020/2 with its password: File, Area, Size and Crc of `content`, then `more`.
std::string ticFromA(const std::string& file, const std::string& area, const std::string& content,
                     const std::string& more = "") {
  // `file`, `area` and `more` go in unescaped, which lets a case write any name it likes. Lines in
  // `more` must bring their own CR LF.
  return "File " + file + "\r\nArea " + area + "\r\nSize " + std::to_string(content.size()) +
         "\r\nCrc " + crcText(content) + "\r\nFrom 2:5020/2\r\nPw pwa\r\n" + more;
}

// Breaks a cycle: `Case` names the fixture in the signature of `arrange`, while the fixture
// derives from a gtest class built on `Case`.
class HostileTest;

// A case: what is put into the node, how movra runs, and what must hold afterwards (besides the
// untouched sentinel and a configuration that still reads).
struct Case {
  const char* name;
  // Runs before movra does, with the fixture passed in for `fromInbound`. It must leave `outside`
  // unchanged, because the fingerprint has already been taken.
  std::function<void(Node&, const fs::path& outside, const HostileTest&)> arrange;
  // Runs after the first movra run and before the sentinel is compared.
  std::function<void(Node&, const fs::path& outside)> check;
  bool configAsIs = false;  // run on the configuration file as `arrange` left it
  bool needsSymbolicLinks = false;
};

// The case's name, not its bytes, where a test names its parameter.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// gtest constructs the fixture anew for each case, so no case sees another's sentinel. The members
// are public because the lambdas in the table are not members of the class.
class HostileTest : public ::testing::TestWithParam<Case> {
 public:
  HostileTest() {
    // Each sentinel file is bait for a particular kind of case: keep.txt for links posing as
    // received files, passwd for a link posing as a description, and x.tic, a well-formed TIC, for
    // a link posing as a TIC file.
    writeFile(outside_.file("keep.txt"), "the sysop's own file\n");
    writeFile(outside_.file("passwd"), "root:x:0:0:root:/root:/bin/sh\n");
    writeFile(outside_.file("x.tic"), ticFromA("X.ZIP", "NODELIST", "x"));
    fs::create_directories(outside_.path() / "secret");
    writeFile(outside_.file("secret/keep.txt"), "secret\n");
  }

  // A node whose link 2:5020/2 may create areas, a link 2:5020/5 that foreign TICs go on to.
  std::unique_ptr<Node> node() {
    // The first two lines belong to 2:5020/2, the Link in the node's basics, so they have to come
    // before the line for 2:5020/5. The password is the one that `ticFromA` writes.
    auto n = std::make_unique<Node>();
    n->line("  ticPassword pwa")
        .line("  autoCreate")
        .line("outbound $configDir/out")
        .line("extractDir $configDir/extract")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/5")
        .line("  forwardForeignTics 1")
        .line("FileArea NODELIST $configDir/files/nodelist -d \"The nodelist\" 2:5020/2 2:5020/5");
    // The node does not create this directory itself, and the archive case later expects to find
    // it there and empty.
    fs::create_directories(n->path("extract"));
    return n;
  }

  // The path of the sentinel's `relative` as a TIC in the node's inbound must write it.
  std::string fromInbound(const std::string& relative) const {
    // The first ".." leaves the inbound and the second leaves the node's directory. With a node in
    // /tmp/n and a sentinel in /tmp/o, "secret/keep.txt" becomes "../../o/secret/keep.txt". This
    // works only while both directories have the same parent.
    return "../../" + outside_.path().filename().string() + "/" + relative;
  }

  ScopedTempDir outside_;
};

// Finds `text` anywhere in a line, whereas `Node::logged` wants the whole line to be equal.
bool anyLineHas(const Node& node, const std::string& text) {
  for (const std::string& line : node.log()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Joins the contents of the .flo files at any depth under "out". The order is whatever the
// directory iteration gives, which is enough for callers that compare with "", meaning that
// nothing was queued for a link.
std::string flowFiles(const Node& node) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(node.path("out"), ec)) {
    if (e.path().extension() == ".flo") all += readFile(e.path());
  }
  return all;
}

TEST_P(HostileTest, NothingOutsideTheNodeChangesAndTheConfigurationStillReads) {
  const Case& c = GetParam();
  if (c.needsSymbolicLinks && !symbolicLinksCanBeMade()) {
    GTEST_SKIP() << "symbolic links cannot be made here";
  }
  std::unique_ptr<Node> n = node();
  // Taken before `arrange`, so a case that altered the sentinel by its own setup would fail as
  // well.
  const std::string before = treeFingerprint(outside_.path());
  c.arrange(*n, outside_.path(), *this);
  // `run` writes movra.conf from the node's lines and would overwrite a file that `arrange` had
  // edited, hence the choice.
  RunResult r = c.configAsIs ? n->runAsIs({"-q", "toss"}) : n->run({"-q", "toss"});
  // Hostile input has to be dealt with inside the run; it may not turn into a failing exit code.
  EXPECT_EQ(0, r.exitCode) << r.err;
  c.check(*n, outside_.path());
  EXPECT_EQ(before, treeFingerprint(outside_.path()));
  // Whatever happened, the next run reads the configuration.
  RunResult again = n->runAsIs({"-q"});
  // `runAsIs` keeps whatever the first run added to movra.conf, such as an autocreated area. `run`
  // would write the file afresh and hide a line that cannot be read.
  EXPECT_EQ(0, again.exitCode) << again.err;
  // The text searched for is the beginning of the sentinel's passwd.
  EXPECT_FALSE(anyLineHas(*n, "root:x:0")) << "the outside file reached the log";
}

// Entries without designators leave both flags false; the others use designators to set one of
// them.
const Case kCases[] = {
    {"OwnTicNamesAFileOutside",
     [](Node& n, const fs::path&, const HostileTest&) {
       // Seen from the inbound, this name is the node's own movra.conf, which exists, so the
       // refusal cannot be put down to a missing file.
       writeFile(n.path("in/t.tic"), ticFromA("../movra.conf", "NODELIST", "x"));
     },
     [](Node& n, const fs::path&) {
       EXPECT_TRUE(fs::exists(n.path("in/t.bad")));
       EXPECT_TRUE(n.logged("9 TIC file " + n.path("in/t.tic") +
                            " refused: File \"../movra.conf\" is not a plain file name: holds a "
                            "path separator or a drive"));
     }},
    {"ForeignTicPassedOnNamesAFileOutside",
     [](Node& n, const fs::path&, const HostileTest& t) {
       // The To address is not the node's own 2:5020/1, which makes the TIC a foreign one to be
       // forwarded to 2:5020/5. The file it names does exist, so following the path would succeed.
       writeFile(n.path("in/t.tic"), "File " + t.fromInbound("secret/keep.txt") +
                                         "\r\nArea NODELIST\r\nFrom 2:5020/2\r\nTo 2:5020/5\r\n");
     },
     [](Node& n, const fs::path&) {
       EXPECT_TRUE(fs::exists(n.path("in/t.bad")));
       EXPECT_EQ("", flowFiles(n));
     }},
    {"ForeignTicWithoutAFileLine",
     [](Node& n, const fs::path&, const HostileTest&) {
       writeFile(n.path("in/t.tic"), "Area NODELIST\r\nFrom 2:5020/2\r\nTo 2:5020/5\r\n");
     },
     [](Node& n, const fs::path&) {
       EXPECT_TRUE(n.logged("9 TIC file " + n.path("in/t.tic") + " refused: no File line"));
       EXPECT_EQ("", flowFiles(n));
     }},
    {.name = "ReceivedFileIsASymbolicLinkToAFileOutside",
     .arrange =
         [](Node& n, const fs::path& outside, const HostileTest&) {
           fs::create_symlink(outside / "keep.txt", n.path("in/KEEP.ZIP"));
           // Size and Crc are those of the link's target, so they would match if the link were
           // followed. That leaves the link itself as the reason to refuse.
           writeFile(n.path("in/t.tic"),
                     ticFromA("KEEP.ZIP", "NODELIST", readFile(outside / "keep.txt")));
         },
     .check =
         [](Node& n, const fs::path&) {
           EXPECT_TRUE(n.logged("9 TIC file " + n.path("in/t.tic") +
                                " refused: " + n.path("in/KEEP.ZIP") + ": is a symbolic link"));
           // `exists` follows links, so this rules out both a copy of the target and a moved link
           // that still resolves.
           EXPECT_FALSE(fs::exists(n.path("files/nodelist/KEEP.ZIP")));
           EXPECT_EQ("", flowFiles(n));
         },
     .needsSymbolicLinks = true},
    {.name = "PassedOnFileIsASymbolicLinkToAFileOutside",
     .arrange =
         [](Node& n, const fs::path& outside, const HostileTest&) {
           fs::create_symlink(outside / "keep.txt", n.path("in/KEEP.ZIP"));
           writeFile(n.path("in/t.tic"),
                     "File KEEP.ZIP\r\nArea NODELIST\r\nFrom 2:5020/2\r\nTo 2:5020/5\r\n");
         },
     .check =
         [](Node& n, const fs::path&) {
           EXPECT_TRUE(fs::exists(n.path("in/t.bad")));
           EXPECT_EQ("", flowFiles(n));
         },
     .needsSymbolicLinks = true},
    {.name = "TicFileIsASymbolicLink",
     .arrange =
         [](Node& n, const fs::path& outside, const HostileTest&) {
           // X.ZIP holds exactly what the sentinel's x.tic describes, so a run that read the TIC
           // through the link would have a complete pair to toss.
           writeFile(n.path("in/X.ZIP"), "x");
           fs::create_symlink(outside / "x.tic", n.path("in/s.tic"));
         },
     .check =
         [](Node& n, const fs::path&) {
           EXPECT_TRUE(
               n.logged("9 TIC file " + n.path("in/s.tic") + " refused: it cannot be read"));
           // `is_symlink` looks at the entry itself: the link was renamed, and its target stays
           // under its old name for the fingerprint to confirm.
           EXPECT_TRUE(fs::is_symlink(n.path("in/s.bad")));
           EXPECT_FALSE(fs::exists(n.path("files/nodelist/X.ZIP")));
         },
     .needsSymbolicLinks = true},
    {"AutocreationOfTheParentOfTheAreasBase",
     [](Node& n, const fs::path&, const HostileTest&) {
       // Area ".." under the base directory "files" is the node's root, so filing movra.conf there
       // would replace the real configuration with this one.
       writeFile(n.path("in/movra.conf"), "address 1:1/1\n");
       writeFile(n.path("in/t.tic"), ticFromA("movra.conf", "..", "address 1:1/1\n"));
     },
     [](Node& n, const fs::path&) {
       EXPECT_TRUE(n.logged("9 FileArea .. not autocreated: names a directory"));
       EXPECT_TRUE(fs::exists(n.path("in/t.acs")));
       // `config()` builds again the text that `run` wrote, so equality shows that the file was
       // neither replaced nor appended to.
       EXPECT_EQ(n.config(), readFile(n.path("movra.conf")));
     }},
    {"AutocreationOfTheAreasBaseItself",
     [](Node& n, const fs::path&, const HostileTest&) {
       writeFile(n.path("in/A.ZIP"), "a");
       // Area "." would be the base directory itself.
       writeFile(n.path("in/t.tic"), ticFromA("A.ZIP", ".", "a"));
     },
     [](Node& n, const fs::path&) {
       EXPECT_TRUE(n.logged("9 FileArea . not autocreated: names a directory"));
       EXPECT_EQ(n.config(), readFile(n.path("movra.conf")));
     }},
    {"AutocreatedValuesTheReaderTreatsSpeciallyReadBackAsTheyCame",
     [](Node& n, const fs::path&, const HostileTest&) {
       writeFile(n.path("in/A.ZIP"), "a");
       // The name and description contain a comment sign, dollar signs, a variable reference,
       // quotes and spaces, each of which could change the meaning of an unquoted configuration
       // line.
       writeFile(n.path("in/t.tic"),
                 ticFromA("A.ZIP", "#games$5", "a",
                          "Areadesc Games under $5, ${HOME} and \"more\" # not a comment\r\n"));
     },
     [](Node& n, const fs::path&) {
       std::unique_ptr<corvane::Config> config;
       std::string err;
       // Goes through the configuration reader instead of comparing text, so the test fixes the
       // values and not the way they are quoted. The assertion stops the check before a null
       // `config` could be used.
       ASSERT_EQ(corvane::ConfigStatus::kOk,
                 corvane::readConfig(n.path("movra.conf"), &config, &err))
           << err;
       const corvane::FileArea* area = corvane::getFileArea(*config, "#games$5");
       ASSERT_NE(nullptr, area);
       EXPECT_EQ("Games under $5, ${HOME} and \"more\" # not a comment", area->description);
       // In the directory name "#" and "$" have each become "_", while the area keeps its name
       // "#games$5".
       EXPECT_EQ("a", readFile(n.path("files/_games_5/A.ZIP")));
     }},
    {.name = "ConfigurationWhoseLastLineHasNoLineEnd",
     .arrange =
         [](Node& n, const fs::path&, const HostileTest&) {
           std::string text = n.config();
           // `config()` ends every line with a newline, so this removes just the one after the
           // NODELIST area. That line ends in "2:5020/5".
           text.pop_back();
           writeFile(n.path("movra.conf"), text);
           writeFile(n.path("in/A.ZIP"), "a");
           writeFile(n.path("in/t.tic"), ticFromA("A.ZIP", "NEWAREA", "a"));
         },
     .check =
         [](Node& n, const fs::path&) {
           // The search text spans the seam between the old last line and the new one. Without a
           // newline put in first, "FileArea" would be glued to the address before it.
           EXPECT_NE(std::string::npos,
                     readFile(n.path("movra.conf"))
                         .find("2:5020/5\nFileArea newarea " + n.path("files/newarea") +
                               " -a 2:5020/1 2:5020/2\n"));
           EXPECT_EQ("a", readFile(n.path("files/newarea/A.ZIP")));
         },
     .configAsIs = true},
    {"ReplacesAMaskThatMatchesTheDescriptionFile",
     [](Node& n, const fs::path&, const HostileTest&) {
       writeFile(n.path("files/nodelist/files.bbs"), "OLD.ZIP  the old one\n");
       writeFile(n.path("files/nodelist/FILES.OLD"), "old");
       writeFile(n.path("in/FILES.NEW"), "new");
       // FILES.* matches FILES.OLD and, if case is ignored, files.bbs too. Only the former may be
       // deleted.
       writeFile(n.path("in/t.tic"), ticFromA("FILES.NEW", "NODELIST", "new",
                                              "Replaces FILES.*\r\nDesc the new one\r\n"));
     },
     [](Node& n, const fs::path&) {
       EXPECT_FALSE(fs::exists(n.path("files/nodelist/FILES.OLD")));
       EXPECT_EQ("new", readFile(n.path("files/nodelist/FILES.NEW")));
       const std::string bbs = readText(n.path("files/nodelist/files.bbs"));
       // The old entry shows that the description file was extended and not started again.
       EXPECT_NE(std::string::npos, bbs.find("OLD.ZIP  the old one\n")) << bbs;
       EXPECT_NE(std::string::npos, bbs.find("FILES.NEW")) << bbs;
     }},
    {"ReceivedFileNamedLikeTheDescriptionFile",
     [](Node& n, const fs::path&, const HostileTest&) {
       writeFile(n.path("files/nodelist/files.bbs"), "OLD.ZIP  the old one\n");
       // Differs from the area's files.bbs only in case, so on a file system that ignores case the
       // two are the same file.
       writeFile(n.path("in/FILES.BBS"), "forged\n");
       writeFile(n.path("in/t.tic"), ticFromA("FILES.BBS", "NODELIST", "forged\n"));
     },
     [](Node& n, const fs::path&) {
       EXPECT_TRUE(n.logged("9 TIC file " + n.path("in/t.tic") +
                            " refused: File \"FILES.BBS\" would replace the area's description "
                            "file"));
       EXPECT_EQ("OLD.ZIP  the old one\n", readText(n.path("files/nodelist/files.bbs")));
       EXPECT_TRUE(fs::exists(n.path("in/FILES.BBS")));
     }},
    {.name = "ArchiveDescriptionMemberIsASymbolicLinkToAFileOutside",
     .arrange =
         [](Node& n, const fs::path& outside, const HostileTest&) {
           // The unpacker does what an unpacker does with such a member: it makes the link.
           n.line("descFileName FILE_ID.DIZ")
               .line("Unpacker \"ln -s " + (outside / "passwd").string() + " %p%f\" 0 50");
           // The contents need not be a real archive, because the command above only makes a link.
           writeFile(n.path("in/P.ZIP"), "PK archive");
           writeFile(n.path("in/t.tic"), ticFromA("P.ZIP", "NODELIST", "PK archive"));
         },
     .check =
         [](Node& n, const fs::path&) {
           // Only the description is refused; the file itself still reaches its area.
           EXPECT_EQ("PK archive", readFile(n.path("files/nodelist/P.ZIP")));
           EXPECT_EQ(std::string::npos, readText(n.path("files/nodelist/files.bbs")).find("root:"));
           // Unpacked into a directory of its own under extractDir, removed afterwards.
           const std::regex refused(
               "9 Description not taken: " + regexEscape(n.path("extract")) +
               "/\\.unpack-[0-9]+-[0-9]+\\.tmp/FILE_ID\\.DIZ: is a symbolic link");
           // The directory name holds two numbers that differ from run to run, so the line is
           // matched by a pattern and `Node::logged` cannot be used.
           bool logged = false;
           for (const std::string& line : n.log())
             logged = logged || std::regex_match(line, refused);
           EXPECT_TRUE(logged);
           EXPECT_TRUE(fs::is_empty(n.path("extract")));
         },
     .needsSymbolicLinks = true},
    {"AFileValueOf200KbIsCutInTheLog",
     [](Node& n, const fs::path&, const HostileTest&) {
       writeFile(n.path("in/t.tic"), ticFromA(std::string(200000, 'F'), "NODELIST", "x"));
     },
     [](Node& n, const fs::path&) {
       // `log()` has already removed the time stamp, so the limit applies to the level and the
       // text.
       for (const std::string& line : n.log()) EXPECT_LT(line.size(), 4096u);
       // Either name will do: what counts is that the TIC has not vanished.
       EXPECT_TRUE(fs::exists(n.path("in/t.tic")) || fs::exists(n.path("in/t.bad")));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // gtest requires these names to be unique and made of letters, digits
                           // and underscores, which binds the `name` of every new case.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace movra_test
