// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The file list as an HTML site and as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

// Runs the filelist command on small nodes and checks the HTML site, the JSON list, the log and
// the exit code against what the test put on disk. Each test builds its own Node, adds
// configuration lines, writes files into the area directories, runs the command and reads the
// results back. The set of pages is compared whole through entryNames, so a page too many fails
// like one missing, while the text of a page is checked by fragments with holds(). Where a test
// runs the command twice, it changes the configuration or an area on disk in between.
bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A description with markup, an ampersand, CP437 box drawing and a control character: it shows
// as text, in UTF-8, the control character as U+FFFD in HTML, where it may not stand.
TEST(FilelistSiteTest, WritesTheIndexAnAreaPageAndTheJsonWithoutTheTextList) {
  Node node;
  node.line("FileArea ONE $configDir/files/one -d \"First & <best>\"")
      .line("FileArea SECRET $configDir/files/secret -hidden")
      .line("BbsArea UPLOADS $configDir/bbs/up");
  writeFile(node.path("files/one/A.ZIP"), "12345");
  writeFile(node.path("files/one/files.bbs"),
            "A.ZIP        <script>alert(1)</script> & more\n"
            "             \xDA\xC4\xC4\xBF box\n"
            "             ring\x07 bell\n");
  writeFile(node.path("files/secret/S.ZIP"), "s");
  writeFile(node.path("bbs/up/U.ZIP"), "uu");
  // No text list is named, only the two options. The check on the log shows that these count as
  // output, since a run with no output at all logs that line.
  RunResult r =
      node.run({"-q", "filelist", "--html", node.path("site"), "--json", node.path("list.json")});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_FALSE(node.logged("6 Not found output file"));
  EXPECT_EQ((std::vector<std::string>{"area-one.html", "area-uploads.html", "index.html",
                                      "stats.html", "style.css"}),
            entryNames(node.path("site")));

  const std::string index = readFile(node.path("site/index.html"));
  EXPECT_EQ(0u, index.find("<!DOCTYPE html>\n<html lang=\"en\">\n"));
  EXPECT_TRUE(holds(index,
                    "<tr><td><a href=\"area-one.html\">ONE</a></td>"
                    "<td class=\"optional\">First &amp; &lt;best&gt;</td>"
                    "<td class=\"n\">1</td><td class=\"n\">5</td>"))
      << index;
  EXPECT_TRUE(holds(index, "<a href=\"area-uploads.html\">UPLOADS</a>"));
  EXPECT_FALSE(holds(index, "SECRET"));

  const std::string page = readFile(node.path("site/area-one.html"));
  EXPECT_TRUE(holds(page, "<td class=\"name\">A.ZIP</td><td class=\"n\">5</td>")) << page;
  EXPECT_TRUE(holds(page,
                    "<td class=\"desc\">&lt;script&gt;alert(1)&lt;/script&gt; &amp; more\n"
                    "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90 box\n"
                    "ring\xEF\xBF\xBD bell</td>"))
      << page;
  // The escaped description no longer has the raw bracket before the word, so a match here could
  // only be a tag that reached the page unescaped.
  EXPECT_FALSE(holds(page, "<script"));

  const std::string json = readFile(node.path("list.json"));
  EXPECT_TRUE(holds(json, "{\"name\":\"A.ZIP\",\"size\":5,")) << json;
  // JSON needs no HTML escaping, so the brackets and the ampersand stay as they are, and the
  // control character is kept as an escape instead of being replaced. Each line of the description
  // is its own string in the array.
  EXPECT_TRUE(holds(json,
                    "\"description\":[\"<script>alert(1)</script> & more\","
                    "\"\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90 box\","
                    "\"ring\\u0007 bell\"]"))
      << json;
  EXPECT_TRUE(holds(json, "\"description\":\"First & <best>\"")) << json;
  // A.ZIP has 5 bytes and U.ZIP 2, which makes 2 files and 7 bytes; with the hidden S.ZIP it would
  // be 3 and 8.
  EXPECT_TRUE(holds(json, "],\"fileCount\":2,\"totalSize\":7}\n")) << json;
  // The text list's tidying happens all the same.
  EXPECT_EQ("U.ZIP        Description not avaliable\n", readText(node.path("bbs/up/files.bbs")));
}

// Pages past the last of an area that shrank, and those of an area gone, are removed; files of
// other names in the directory stay.
TEST(FilelistSiteTest, PaginatesAndRemovesThePagesNoLongerListed) {
  // Five files at two to a page give three pages for ONE: A and B, C and D, then E alone. TWO has
  // one file and so one page.
  Node node;
  node.line("htmlFilesPerPage 2")
      .line("FileArea ONE $configDir/files/one")
      .line("FileArea TWO $configDir/files/two");
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP"}) {
    writeFile(node.path("files/one/") + name, name);
  }
  writeFile(node.path("files/two/T.ZIP"), "t");
  writeFile(node.path("site/notes.html"), "the sysop's own");
  // The prefix alone does not make a file one of the list's pages: those have lower case names, so
  // the capital letter marks this one as foreign and the cleaning up has to leave it.
  writeFile(node.path("site/area-Upper.html"), "no name movra gives");
  ASSERT_EQ(0, node.run({"-q", "filelist", "--html", node.path("site")}).exitCode);
  EXPECT_EQ((std::vector<std::string>{"area-Upper.html", "area-one.2.html", "area-one.3.html",
                                      "area-one.html", "area-two.html", "index.html", "notes.html",
                                      "stats.html", "style.css"}),
            entryNames(node.path("site")));
  // The middle page is the one that has both links. Its link back goes to area-one.html, as the
  // first page has no number in its name.
  const std::string second = readFile(node.path("site/area-one.2.html"));
  EXPECT_TRUE(holds(second,
                    "<nav class=\"pages\"><a rel=\"prev\" href=\"area-one.html\">Previous"
                    "</a>Page 2 of 3<a rel=\"next\" href=\"area-one.3.html\">Next</a>"
                    "</nav>"))
      << second;
  EXPECT_TRUE(holds(second, ">C.ZIP<"));
  EXPECT_TRUE(holds(second, ">D.ZIP<"));
  EXPECT_FALSE(holds(second, ">E.ZIP<"));

  for (const char* name : {"B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP"}) {
    fs::remove(node.path("files/one/") + name);
  }
  // A page the same as before is left alone.
  setLocalNoon(node.path("site/style.css"), 2000, 1, 1);
  // The date lies far in the past, so that a rewrite would show even if both runs fell within one
  // tick of the file system's clock. It is read back instead of computed, because the file system
  // may round what was set.
  const auto unchanged = fs::last_write_time(node.path("site/style.css"));
  std::string config = node.config();
  // This cuts from TWO's line to the end of the text, so TWO has to stay the last line added
  // above; an area added after it would vanish with it.
  config.erase(config.find("FileArea TWO"));
  writeFile(node.path("movra.conf"), config);
  RunResult r = node.runAsIs({"-q", "filelist", "--html", node.path("site")});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ((std::vector<std::string>{"area-Upper.html", "area-one.html", "index.html",
                                      "notes.html", "stats.html", "style.css"}),
            entryNames(node.path("site")));
  EXPECT_TRUE(node.logged("C Removed the page area-one.3.html, no longer part of the list"));
  EXPECT_EQ(unchanged, fs::last_write_time(node.path("site/style.css")));
  EXPECT_FALSE(holds(readFile(node.path("site/area-one.html")), "B.ZIP"));
  EXPECT_FALSE(holds(readFile(node.path("site/index.html")), "TWO"));
}

TEST(FilelistSiteTest, AreaNamesMakeSafeAndDistinctPageNames) {
  Node node;
  // Page names are the area names in lower case, with each dot and slash here turned into an
  // underscore: ../EVIL has three such characters and becomes ___evil. Net.Ann and NET_ANN both
  // come to net_ann, so one of them gets -2. The area- prefix keeps the area called index from
  // overwriting index.html.
  for (const char* name : {"../EVIL", "A/B", "Net.Ann", "NET_ANN", "index"}) {
    node.line(std::string("BbsArea \"") + name + "\" $configDir/bbs/one");
  }
  writeFile(node.path("bbs/one/A.ZIP"), "a");
  ASSERT_EQ(0, node.run({"-q", "filelist", "--html", node.path("site")}).exitCode);
  EXPECT_EQ((std::vector<std::string>{"area-___evil.html", "area-a_b.html", "area-index.html",
                                      "area-net_ann-2.html", "area-net_ann.html", "index.html",
                                      "stats.html", "style.css"}),
            entryNames(node.path("site")));
  EXPECT_TRUE(
      holds(readFile(node.path("site/index.html")), "<a href=\"area-___evil.html\">../EVIL</a>"));
}

// An area's -charset is that of its files.bbs; the configuration's own text (the area's name and
// -d) is in descCharset.
TEST(FilelistSiteTest, DescriptionsComeFromTheirAreasCharset) {
  Node node;
  node.line("BbsArea RU $configDir/bbs/ru -charset CP866 -d \"Caf\x82 russe\"");
  writeFile(node.path("bbs/ru/A.ZIP"), "a");
  writeFile(node.path("bbs/ru/files.bbs"), "A.ZIP        \x8F\xE0\xA8\xA2\xA5\xE2\n");
  ASSERT_EQ(
      0, node.run({"-q", "filelist", "--html", node.path("site"), "--json", node.path("list.json")})
             .exitCode);
  // The six CP866 bytes above take two each in UTF-8: 0x8F is U+041F and becomes D0 9F. Read as
  // CP437, the same byte would be an A with a ring.
  const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  const std::string cafe = "Caf\xC3\xA9 russe";  // CP437 0x82; in CP866 it is a Cyrillic letter
  const std::string page = readFile(node.path("site/area-ru.html"));
  EXPECT_TRUE(holds(page, "<td class=\"desc\">" + privet + "</td>")) << page;
  EXPECT_TRUE(holds(page, "<p class=\"area-desc\">" + cafe + "</p>")) << page;
  const std::string json = readFile(node.path("list.json"));
  EXPECT_TRUE(holds(json, "\"description\":\"" + cafe + "\"")) << json;
  EXPECT_TRUE(holds(json, "\"description\":[\"" + privet + "\"]")) << json;
}

TEST(FilelistSiteTest, DownloadCountersShowWhenFilesBbsKeepsThem) {
  Node node;
  node.line("downloadCounter yes").line("FileArea ONE $configDir/files/one");
  writeFile(node.path("files/one/A.ZIP"), "a");
  writeFile(node.path("files/one/B.ZIP"), "b");
  // A number in brackets is the counter, and its leading zero is dropped: [07] shows as 7. [xx] is
  // no number, so that file has no count, yet the brackets do not show up in its description
  // either.
  writeFile(node.path("files/one/files.bbs"), "A.ZIP        [07] counted\nB.ZIP        [xx] not\n");
  ASSERT_EQ(
      0, node.run({"-q", "filelist", "--html", node.path("site"), "--json", node.path("list.json")})
             .exitCode);
  const std::string page = readFile(node.path("site/area-one.html"));
  EXPECT_TRUE(holds(page, "<td class=\"n optional\">7</td><td class=\"desc\">counted</td>"))
      << page;
  EXPECT_TRUE(holds(page, "<td class=\"n optional\"></td><td class=\"desc\">not</td>")) << page;
  const std::string json = readFile(node.path("list.json"));
  EXPECT_TRUE(holds(json, "\"description\":[\"counted\"],\"downloads\":7}")) << json;
  // The closing brace right after the array shows that the downloads key is left out when there is
  // no count, not written as 0 or null.
  EXPECT_TRUE(holds(json, "\"description\":[\"not\"]}")) << json;
}

// An area whose directory cannot be read this time is an error, not an area gone: the run ends
// non-zero and the pages it had stay where links and search engines find them.
TEST(FilelistSiteTest, AnAreaThatCannotBeReadKeepsItsPagesAndFailsTheRun) {
  Node node;
  node.line("htmlFilesPerPage 1")
      .line("FileArea ONE $configDir/files/one")
      .line("FileArea TWO $configDir/files/two");
  writeFile(node.path("files/one/A.ZIP"), "a");
  writeFile(node.path("files/two/B.ZIP"), "b");
  writeFile(node.path("files/two/C.ZIP"), "c");
  ASSERT_EQ(0, node.run({"-q", "filelist", "--html", node.path("site")}).exitCode);
  // A plain file in the directory's place makes the reading fail whatever rights the test runs
  // with; taking away read permission would not stop root.
  fs::remove_all(node.path("files/two"));
  writeFile(node.path("files/two"), "a file where the area's directory was");
  RunResult r =
      node.runAsIs({"-q", "filelist", node.path("list.txt"), "--html", node.path("site")});
  EXPECT_EQ(71, r.exitCode);
  EXPECT_TRUE(node.logged("9 Could not read the directory " + node.path("files/two/") +
                          " of area TWO; it is left out of this list"));
  // A page of an area no longer configured is removed, as the paging test shows; here both pages
  // of TWO survive because it is its reading that failed.
  EXPECT_EQ((std::vector<std::string>{"area-one.html", "area-two.2.html", "area-two.html",
                                      "index.html", "stats.html", "style.css"}),
            entryNames(node.path("site")));
  EXPECT_TRUE(holds(readText(node.path("list.txt")), "Total files in filelist:    1,"));
}

// A site or JSON list that cannot be written ends the run non-zero, and the other lists are
// still written.
TEST(FilelistSiteTest, AListThatCannotBeWrittenEndsTheRunNonZero) {
  Node node;
  node.line("FileArea ONE $configDir/files/one");
  writeFile(node.path("files/one/A.ZIP"), "a");
  writeFile(node.path("site"), "a file where the site would go");
  RunResult r = node.run({"-q", "filelist", node.path("list.txt"), "--html", node.path("site"),
                          "--json", node.path("none/list.json")});
  EXPECT_EQ(71, r.exitCode);
  // Only the start of the line is compared, because the reason after the colon can be worded
  // differently from one platform to another.
  const std::string refusal =
      "9 Could not create the directory of the HTML file list " + node.path("site/") + ": ";
  EXPECT_TRUE(std::ranges::any_of(
      node.log(), [&](const std::string& line) { return line.rfind(refusal, 0) == 0; }));
  EXPECT_TRUE(node.logged("9 Could not open for write file " + node.path("none/list.json") +
                          ": No such file or directory"));
  EXPECT_TRUE(holds(readText(node.path("list.txt")), "Total files in filelist:    1,"));
}

}  // namespace
}  // namespace movra_test
