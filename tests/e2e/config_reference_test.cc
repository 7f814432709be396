// What docs/configuration.md promises, setting by setting, where movra's code once did otherwise:
// one row per documented effect, so that the reference stays true.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// The text of every message file in `dir`, one after another.
std::string messages(const Node& node, const std::string& dir) {
  std::string text;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(node.path(dir), ec)) text += readFile(e.path());
  return text;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ConfigReferenceTest, DocumentedEffects) {
  struct Row {
    const char* setting;  // and the effect the reference documents
    std::vector<std::string> lines;
    std::function<void(Node&)> prepare;
    std::vector<std::string> args;
    std::function<void(const Node&, const RunResult&)> check;
  };
  auto receive = [](Node& node) {
    node.receive("in", "i.tic", "I.ZIP", "import", "FILES", "From 2:5020/2\r\n");
  };
  auto accepted = [](bool yes) {
    return [yes](const Node& node, const RunResult&) {
      EXPECT_EQ(yes, fs::exists(node.path("files/files/I.ZIP")));
      EXPECT_EQ(!yes, fs::exists(node.path("in/i.bad")));
    };
  };
  const Row rows[] = {
      {"-noImport: files are not accepted from the link",
       {"FileArea FILES $configDir/files/files 2:5020/2 -noImport"},
       receive,
       {"-q", "toss"},
       accepted(false)},
      {"-import: files are accepted from a link with importDefault no",
       {"  importDefault no", "FileArea FILES $configDir/files/files 2:5020/2 -import"},
       receive,
       {"-q", "toss"},
       accepted(true)},
      {"importDefault no: a subscription without -import does not import",
       {"  importDefault no", "FileArea FILES $configDir/files/files 2:5020/2"},
       receive,
       {"-q", "toss"},
       accepted(false)},
      {"defaultRightsGroups: in areas of other groups a subscription imports",
       {"  importDefault no", "  defaultRightsGroups G",
        "FileArea FILES $configDir/files/files -g OTHER 2:5020/2"},
       receive,
       {"-q", "toss"},
       accepted(true)},
      {"-noMandatory: the link may unsubscribe, even in a -restricted area",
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
      {"robotPassword: a link without one cannot use the robot",
       {"NetmailArea NETMAIL $configDir/msg/net", "FileArea F passthrough"},
       nullptr,
       {"-q", "ffix", "2:5020/2", "+F"},
       [](const Node& node, const RunResult&) {
         EXPECT_TRUE(contains(messages(node, "msg/net"), "your system is unknown"));
       }},
      {"logEchoToScreen no: the fatal exit prints its message on standard error, also with -q",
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
      {"logEchoToScreen yes: the fatal exit does not print its message a second time",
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
      {"EchoArea -a: echomail stored there is addressed to it; reports keep their files' address",
       {"address 2:5020/11", "EchoArea ANNOUNCE $configDir/msg/ann -a 2:5020/11",
        "announceArea ANNOUNCE", "FileArea FILES $configDir/files/files"},
       [](Node& node) { writeFile(node.path("local/H.ZIP"), "hatched"); },
       {"-q", "hatch", "local/H.ZIP", "FILES"},
       [](const Node& node, const RunResult&) {
         std::string text = messages(node, "msg/ann");
         EXPECT_TRUE(contains(text, "\x01MSGID: 2:5020/1 ")) << text;
         EXPECT_TRUE(contains(text, " (2:5020/1)\r")) << text;
       }},
      {"BadArea: receives the messages for echo area names that match no EchoArea",
       {"BadArea BAD $configDir/msg/bad", "announceArea ANOUNCE",
        "FileArea FILES $configDir/files/files"},
       [](Node& node) { writeFile(node.path("local/H.ZIP"), "hatched"); },
       {"-q", "hatch", "local/H.ZIP", "FILES"},
       [](const Node& node, const RunResult&) {
         EXPECT_TRUE(contains(messages(node, "msg/bad"), "AREA:ANOUNCE\r"));
         EXPECT_TRUE(node.logged("9 No EchoArea ANOUNCE: the report goes to BadArea BAD"));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting);
    Node node;
    for (const std::string& l : row.lines) node.line(l);
    if (row.prepare) row.prepare(node);
    RunResult r = node.run(row.args);
    if (r.exitCode != 70) {
      EXPECT_EQ(0, r.exitCode) << r.err;
    }
    row.check(node, r);
  }
}

}  // namespace
}  // namespace movra_test
