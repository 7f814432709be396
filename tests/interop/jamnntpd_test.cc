// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// jamnntpd, the NNTP server through which newsreaders read JAM areas: the new-files report that
// a toss of the real movra binary posts into a JAM echo area is served over NNTP on 127.0.0.1
// and read back as a newsreader sees it.
//
// interop-jamnntpd.sh (beside this file) runs the server and fetches the article. Skipped when
// no 32-bit jamnntpd is installed (scripts/interop-deps.sh installs jamnntpd:i386).
#ifndef MOVRA_BINARY
#error "jamnntpd_test.cc runs the movra binary: build it with MOVRA_BINARY and tests/e2e/node.cc"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../e2e/node.h"
#include "messages.h"
#include "msgbase/api.h"
#include "peers.h"

namespace movra_test {
namespace {

constexpr int kJamnntpdMissing = 77;  // the script's exit code when it finds no usable jamnntpd

// An article as the script prints it: the GROUP reply, the header lines, then the body.
struct Article {
  std::string group;
  std::vector<std::string> headers;
  std::vector<std::string> body;
};

// The body lines as the poster wrote them: jamnntpd sends format=flowed text, which stuffs a
// blank before a line that starts with one (RFC 3676), and lines keep no trailing blanks.
std::string unstuffed(std::string line) {
  if (!line.empty() && line[0] == ' ') line.erase(0, 1);
  return line;
}

Article parseArticle(const std::string& out) {
  Article a;
  std::vector<std::string> lines = splitLines(out);
  auto it = lines.begin();
  if (it != lines.end() && it->rfind("GROUP ", 0) == 0) a.group = (it++)->substr(6);
  for (; it != lines.end() && !it->empty(); ++it) a.headers.push_back(*it);
  if (it != lines.end()) ++it;
  for (; it != lines.end(); ++it) a.body.push_back(unstuffed(*it));
  return a;
}

std::string withoutTrailingBlanks(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The text lines of a stored message body (CR-ended; kludge lines start with byte 1).
std::vector<std::string> storedTextLines(const std::string& body) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\r', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    if (line.empty() || line[0] != '\x01') lines.push_back(withoutTrailingBlanks(line));
    start = end + 1;
  }
  return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST(JamnntpdTest, NewsreaderReadsTheNewFilesReport) {
  Node node;
  node.line("  ticPassword pw2")
      .line("originLine \"Movra test node\"")
      .line("EchoArea FILE.ANNOUNCE $configDir/msg/announce -b jam")
      .line("announceArea FILE.ANNOUNCE")
      .line("FileArea NODELIST $configDir/files/nodelist -d \"Zone 2 nodelist\" 2:5020/2");
  std::filesystem::create_directories(node.path("msg"));
  node.receive("in", "n.tic", "NODELIST.Z52", "nodelist of day 352", "NODELIST",
               "From 2:5020/2\r\nPw pw2\r\nDesc Zone 2 nodelist, day 352\r\n");
  RunResult toss = node.run({"-q", "toss"});
  ASSERT_EQ(0, toss.exitCode) << toss.err;

  movra_interop::RunResult served = movra_interop::runProgram(
      {"bash", movra_interop::interopFile("interop-jamnntpd.sh"), node.path("nntp"),
       "FILE.ANNOUNCE", "2:5020/1", node.path("msg/announce")});
  if (served.exitCode == kJamnntpdMissing) {
    GTEST_SKIP() << served.err << "; the jamnntpd interop test is skipped";
  }
  ASSERT_EQ(0, served.exitCode) << served.err;
  Article article = parseArticle(served.out);
  ASSERT_EQ("211 1 1 1 FILE.ANNOUNCE Group selected", article.group) << served.out;

  const std::string version = kBanner.substr(0, kBanner.size() - 1);
  EXPECT_TRUE(has(article.headers, "Subject: New Files")) << served.out;
  EXPECT_TRUE(has(article.headers, "X-JAM-From: " + version + " <2:5020/1>")) << served.out;
  // The newsreader's From: the poster's name to the addressee, our address as point@node.net.zone.
  EXPECT_TRUE(has(article.headers, "From: \"" + version + " -> All\" <0@1.5020.2>")) << served.out;
  EXPECT_TRUE(has(article.headers, "Newsgroups: FILE.ANNOUNCE")) << served.out;

  // The body is the report as movra stored it, line for line, with its tear and origin lines.
  auto area = msgbase::MsgOpenArea(node.path("msg/announce"), msgbase::MSGAREA_NORMAL,
                                   msgbase::MSGTYPE_JAM | msgbase::MSGTYPE_ECHO);
  ASSERT_TRUE(area);
  std::vector<movra_interop::Message> stored = movra_interop::readAll(*area);
  ASSERT_EQ(1u, stored.size());
  std::vector<std::string> expected = storedTextLines(stored[0].body);
  const std::vector<std::string>& body = article.body;
  EXPECT_EQ(expected, body) << served.out;
  EXPECT_TRUE(has(body, ">Area : NODELIST : Zone 2 nodelist")) << served.out;
  EXPECT_TRUE(has(body, "--- " + version)) << served.out;
  EXPECT_TRUE(has(body, " * Origin: Movra test node (2:5020/1)")) << served.out;
  bool fileLine = std::any_of(body.begin(), body.end(), [](const std::string& line) {
    return line.rfind(" NODELIST.Z52 ", 0) == 0 && line.size() > 24 &&
           line.compare(line.size() - 24, 24, "Zone 2 nodelist, day 352") == 0;
  });
  EXPECT_TRUE(fileLine) << served.out;
}

}  // namespace
}  // namespace movra_test
