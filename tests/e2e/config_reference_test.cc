// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// What docs/configuration.md promises, setting by setting, where movra's code once did otherwise:
// one row per documented effect, so that the reference stays true.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// The text of every message file in `dir`, one after another.
std::string messages(const Node& node, const std::string& dir) {
  // Directory order is unspecified, so callers may only look for parts of the text, not for the
  // order of messages. A missing directory gives an empty text.
  std::string text;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(node.path(dir), ec)) text += readFile(e.path());
  return text;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A row: the lines the node's configuration gets, what is put into the node, how movra runs and
// what the reference says must come of it.
struct Row {
  const char* name;
  std::vector<std::string> lines;
  std::function<void(Node&)> prepare;
  std::vector<std::string> args;
  std::function<void(const Node&, const RunResult&)> check;
};

void receive(Node& node) {
  node.receive("in", "i.tic", "I.ZIP", "import", "FILES", "From 2:5020/2\r\n");
}

std::function<void(const Node&, const RunResult&)> accepted(bool yes) {
  return [yes](const Node& node, const RunResult&) {
    EXPECT_EQ(yes, fs::exists(node.path("files/files/I.ZIP")));
    EXPECT_EQ(!yes, fs::exists(node.path("in/i.bad")));
  };
}

// The case's name, not its bytes, where a test names its parameter.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class ConfigReferenceTest : public ::testing::TestWithParam<Row> {};

TEST_P(ConfigReferenceTest, DocumentedEffect) {
  const Row& row = GetParam();
  Node node;
  for (const std::string& l : row.lines) node.line(l);
  if (row.prepare) row.prepare(node);
  RunResult r = node.run(row.args);
  if (r.exitCode != 70) {
    EXPECT_EQ(0, r.exitCode) << r.err;
  }
  row.check(node, r);
}

const Row kRows[] = {
    // -noImport: files are not accepted from the link
    {"NoImportRefusesTheLinksFiles",
     {"FileArea FILES $configDir/files/files 2:5020/2 -noImport"},
     receive,
     {"-q", "toss"},
     accepted(false)},
    // -import: files are accepted from a link with importDefault no
    {"ImportAcceptsDespiteImportDefaultNo",
     {"  importDefault no", "FileArea FILES $configDir/files/files 2:5020/2 -import"},
     receive,
     {"-q", "toss"},
     accepted(true)},
    // importDefault no: a subscription without -import does not import
    {"ImportDefaultNoRefusesWithoutImport",
     {"  importDefault no", "FileArea FILES $configDir/files/files 2:5020/2"},
     receive,
     {"-q", "toss"},
     accepted(false)},
    // defaultRightsGroups: in areas of other groups a subscription imports
    {"DefaultRightsGroupsLeaveOtherGroupsImporting",
     {"  importDefault no", "  defaultRightsGroups G",
      "FileArea FILES $configDir/files/files -g OTHER 2:5020/2"},
     receive,
     {"-q", "toss"},
     accepted(true)},
    // -noMandatory: the link may unsubscribe, even in a -restricted area
    {"NoMandatoryLetsTheLinkUnsubscribe",
     {"  robotPassword fix", "NetmailArea NETMAIL $configDir/msg/net",
      "FileArea R passthrough -restricted 2:5020/2 -noMandatory"},
     nullptr,
     {"-q", "ffix", "2:5020/2", "-R"},
     [](const Node& node, const RunResult&) {
       EXPECT_TRUE(node.logged("8 FileFix: 2:5020/2 unlinked from R"));
       EXPECT_TRUE(contains(messages(node, "msg/net"), "Unlinked\r"));
       EXPECT_TRUE(
           contains(readFile(node.path("movra.conf")), "FileArea R passthrough -restricted\n"));
     }},
    // robotPassword: a link without one cannot use the robot
    {"RobotPasswordMissingKeepsTheLinkOut",
     {"NetmailArea NETMAIL $configDir/msg/net", "FileArea F passthrough"},
     nullptr,
     {"-q", "ffix", "2:5020/2", "+F"},
     [](const Node& node, const RunResult&) {
       EXPECT_TRUE(contains(messages(node, "msg/net"), "your system is unknown"));
     }},
    // logEchoToScreen no: the fatal exit prints its message on standard error, also with -q
    {"LogEchoToScreenNoPrintsTheFatalExit",
     {"outbound $configDir/out", "Link 3:1/1", "FileArea FILES $configDir/files/files 3:1/1"},
     [](Node& node) {
       writeFile(node.path("out.003"), "a file where the zone's outbound should be");
       writeFile(node.path("local/H.ZIP"), "hatched");
     },
     {"-q", "hatch", "local/H.ZIP", "FILES"},
     [](const Node&, const RunResult& r) {
       EXPECT_EQ(70, r.exitCode);
       EXPECT_EQ("cannot create *.bsy file!\n", r.err);
     }},
    // logEchoToScreen yes: the fatal exit does not print its message a second time
    {"LogEchoToScreenYesPrintsTheFatalExitOnce",
     {"logEchoToScreen yes", "outbound $configDir/out", "Link 3:1/1",
      "FileArea FILES $configDir/files/files 3:1/1"},
     [](Node& node) {
       writeFile(node.path("out.003"), "a file where the zone's outbound should be");
       writeFile(node.path("local/H.ZIP"), "hatched");
     },
     {"-q", "hatch", "local/H.ZIP", "FILES"},
     [](const Node&, const RunResult& r) {
       EXPECT_EQ(70, r.exitCode);
       EXPECT_EQ("", r.err);
     }},
    // EchoArea -a: echomail stored there is addressed to it; reports keep their files' address
    {"EchoAreaAddressIsTheOriginOfItsEchomail",
     {"address 2:5020/11", "EchoArea ANNOUNCE $configDir/msg/ann -a 2:5020/11",
      "announceArea ANNOUNCE", "FileArea FILES $configDir/files/files"},
     [](Node& node) { writeFile(node.path("local/H.ZIP"), "hatched"); },
     {"-q", "hatch", "local/H.ZIP", "FILES"},
     [](const Node& node, const RunResult&) {
       std::string text = messages(node, "msg/ann");
       EXPECT_TRUE(contains(text, "\x01MSGID: 2:5020/1 ")) << text;
       EXPECT_TRUE(contains(text, " (2:5020/1)\r")) << text;
     }},
    // BadArea: receives the messages for echo area names that match no EchoArea
    {"BadAreaTakesReportsForUnknownEchoAreas",
     {"BadArea BAD $configDir/msg/bad", "announceArea ANOUNCE",
      "FileArea FILES $configDir/files/files"},
     [](Node& node) { writeFile(node.path("local/H.ZIP"), "hatched"); },
     {"-q", "hatch", "local/H.ZIP", "FILES"},
     [](const Node& node, const RunResult&) {
       EXPECT_TRUE(contains(messages(node, "msg/bad"), "AREA:ANOUNCE\r"));
       EXPECT_TRUE(node.logged("9 No EchoArea ANOUNCE: the report goes to BadArea BAD"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, ConfigReferenceTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace movra_test
