// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The statistics record and `movra stats`: every file tossed, hatched, forwarded and sent is
// counted once, whatever becomes of the run, and summed per area, link, day and week.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "node.h"
#include "test_platform.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kDay = 86400;

int64_t now() {
  return static_cast<int64_t>(std::time(nullptr));
}

// Our 2:5020/1; links A 2:5020/2, B 2:5020/3, C 2:5020/4 (which takes TIC files addressed to it
// that others send through us). NODELIST goes to all three, OTHER to A and B.
class StatsTest : public ::testing::Test {
 protected:
  StatsTest() {
    node_.line("  ticPassword pwa")
        .line("outbound $configDir/out")
        .line("ticOutDir $configDir/ticout")
        .line("screenLogLevels \"\"")
        .line("Link 2:5020/3")
        .line("  ticPassword pwb")
        .line("Link 2:5020/4")
        .line("  ticPassword pwc")
        .line("  forwardForeignTics 1")
        .line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3 2:5020/4")
        .line("FileArea OTHER $configDir/files/other 2:5020/2 2:5020/3");
  }

  // A TIC file from `from` (A or B) with its password.
  void receive(const std::string& from, const std::string& file, const std::string& content,
               const std::string& area) {
    const std::string password = from == "2:5020/2" ? "pwa" : "pwb";
    node_.receive("in", file + ".tic", file, content, area,
                  "From " + from + "\r\nOrigin " + from + "\r\nPw " + password + "\r\n");
  }

  std::string record() const { return node_.path("busy/stats.mvr"); }

  std::vector<std::string> recordLines() const {
    return fs::exists(record()) ? splitLines(readFile(record())) : std::vector<std::string>();
  }

  // The lines of `stats` from the one starting with `heading` up to the next empty line.
  static std::vector<std::string> section(const std::string& out, const std::string& heading) {
    std::vector<std::string> lines = splitLines(out), found;
    bool in = false;
    for (const std::string& line : lines) {
      if (line.rfind(heading, 0) == 0) in = true;
      if (in && line.empty()) break;
      if (in) found.push_back(line);
    }
    return found;
  }

  Node node_;
};

// The sums a sysop reads, area by area and link by link, after tosses, a hatch, a send, a
// forwarding parked for a busy link and listed by a later run's retry, and a pass-on.
TEST_F(StatsTest, TossesHatchesSendsAndForwardsAddUpPerAreaAndLink) {
  writeFile(node_.path("local/H1.ZIP"), std::string(30, 'h'));
  struct Step {
    const char* what;
    std::function<void()> before;
    std::vector<std::string> args;
  };
  const std::vector<Step> steps = {
      {"a toss from A into NODELIST",
       [&] { receive("2:5020/2", "N1.ZIP", "ten bytes!", "NODELIST"); },
       {"-q", "toss"}},
      {"a toss from B into OTHER",
       [&] { receive("2:5020/3", "O1.ZIP", std::string(20, 'o'), "OTHER"); },
       {"-q", "toss"}},
      {"a hatch into NODELIST", [] {}, {"-q", "hatch", node_.path("local/H1.ZIP"), "NODELIST"}},
      {"a send to C", [] {}, {"-q", "send", "N1.ZIP", "NODELIST", "2:5020/4"}},
      {"a toss while B is busy",
       [&] {
         writeFile(node_.path("out/139c0003.bsy"), "1\n");
         receive("2:5020/2", "N2.ZIP", std::string(40, 'n'), "NODELIST");
       },
       {"-q", "toss"}},
      {"the retry once B is free",
       [&] { fs::remove(node_.path("out/139c0003.bsy")); },
       {"-q", "toss"}},
      {"a TIC for C passed on",
       [&] {
         node_.receive("in", "p.tic", "P1.ZIP", "passed!", "FOREIGN",
                       "From 2:5020/2\r\nTo 2:5020/4\r\nPw pwa\r\n");
       },
       {"-q", "toss"}},
  };
  for (const Step& step : steps) {
    step.before();
    RunResult r = node_.run(step.args);
    ASSERT_EQ(0, r.exitCode) << step.what << "\n" << r.err;
  }
  ASSERT_TRUE(fs::exists(node_.path("busy/busy.mvr")));
  EXPECT_TRUE(fs::is_empty(node_.path("busy/busy.mvr"))) << "the parked TIC went out";
  EXPECT_EQ(14u, recordLines().size());  // 4 files in, 10 out

  RunResult r = node_.run({"-q", "stats"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string head = "                         Files in    Bytes in Files out   Bytes out";
  EXPECT_EQ(std::vector<std::string>({
                "Area" + head.substr(4),
                "FOREIGN                         0         0 B         1         7 B",
                "NODELIST                        3        80 B         8       200 B",
                "OTHER                           1        20 B         1        20 B",
            }),
            section(r.out, "Area"))
      << r.out;
  EXPECT_EQ(std::vector<std::string>({
                "Link" + head.substr(4),
                "(hatched here)                  1        30 B         0         0 B",
                "2:5020/2                        2        50 B         2        50 B",
                "2:5020/3                        1        20 B         3        80 B",
                "2:5020/4                        0         0 B         5        97 B",
            }),
            section(r.out, "Link"))
      << r.out;
  EXPECT_EQ(std::vector<std::string>({
                "Total" + head.substr(5),
                "all files                       4       100 B        10       227 B",
            }),
            section(r.out, "Total"))
      << r.out;
  const std::vector<std::string> days = section(r.out, "Day");
  ASSERT_EQ(31u, days.size()) << r.out;  // the heading and 30 days, today last
  EXPECT_EQ(section(r.out, "Total").at(1).substr(10), days.back().substr(10));
}

// The JSON, read by a program of its own, holds the same sums.
TEST_F(StatsTest, JsonReadBackByAnotherReaderHoldsTheSums) {
  if (std::system("python3 -c \"\" >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 here";
  receive("2:5020/2", "N1.ZIP", "ten bytes!", "NODELIST");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  RunResult r = node_.run({"stats", "--days", "7", "--json"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  writeFile(node_.path("stats.json"), r.out);
  writeFile(node_.path("read.py"),
            "import json, sys\n"
            "s = json.load(open(sys.argv[1]))\n"
            "assert s['days'] == 7 and len(s['perDay']) == 7, s\n"
            "print(s['total']['filesIn'], s['total']['bytesIn'], s['total']['filesOut'],\n"
            "      s['total']['bytesOut'], s['skippedLines'])\n"
            "for a in s['areas']: print(a['area'], a['filesIn'], a['filesOut'], a['bytesOut'])\n"
            "for l in s['links']: print(l['link'], l['filesIn'], l['filesOut'])\n"
            "print(s['perDay'][-1]['day'] == s['lastDay'], s['perDay'][-1]['filesOut'])\n"
            "print(sum(w['bytesOut'] for w in s['perWeek']))\n");
  const std::string command = "python3 " + node_.path("read.py") + " " + node_.path("stats.json") +
                              " > " + node_.path("read.txt");
  ASSERT_EQ(0, std::system(command.c_str())) << r.out;
  EXPECT_EQ(
      "1 10 2 20 0\n"
      "NODELIST 1 2 20\n"
      "2:5020/2 1 0\n"
      "2:5020/3 0 1\n"
      "2:5020/4 0 1\n"
      "True 2\n"
      "20\n",
      readText(node_.path("read.txt")));
}

// The HTML site has a statistics page, linked from every page's navigation, with the sums and
// a chart drawn in the page itself.
TEST_F(StatsTest, TheSiteHasAStatisticsPage) {
  receive("2:5020/2", "N1.ZIP", "ten bytes!", "NODELIST");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  RunResult r = node_.run({"-q", "filelist", "--html", node_.path("site")});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string page = readFile(node_.path("site/stats.html"));
  EXPECT_EQ(0u, page.find("<!DOCTYPE html>\n")) << page;
  EXPECT_NE(std::string::npos, page.find("<a href=\"stats.html\" aria-current=\"page\">"
                                         "Statistics</a>"))
      << page;
  EXPECT_NE(std::string::npos,
            page.find("<td>NODELIST</td><td class=\"n\">1</td><td class=\"n\">10 B</td>"
                      "<td class=\"n\">2</td><td class=\"n\">20 B</td>"))
      << page;
  EXPECT_NE(std::string::npos,
            page.find("<td>2:5020/3</td><td class=\"n\">0</td><td class=\"n\">0 B</td>"
                      "<td class=\"n\">1</td>"));
  EXPECT_NE(std::string::npos, page.find("<svg xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_EQ(std::string::npos, page.find("<script"));
  EXPECT_EQ(std::string::npos, page.find("http://", page.find("</svg>"))) << "nothing from outside";
  EXPECT_NE(std::string::npos,
            readFile(node_.path("site/index.html")).find("<a href=\"stats.html\">Statistics</a>"));
}

// Lines of the record `age` seconds old, `files` of them, for what --days and pruning see.
std::string oldLines(int64_t age, int files, const std::string& area = "NODELIST") {
  std::string text;
  for (int i = 0; i < files; ++i) {
    text += std::to_string(now() - age) + " toss " + area + " 2:5020/2 100 job-1-" +
            std::to_string(i) + ".1\n";
  }
  return text;
}

TEST_F(StatsTest, DaysBoundWhatIsSummed) {
  writeFile(record(), oldLines(40 * kDay, 1) + oldLines(6 * kDay, 2) + oldLines(10, 4));
  struct Case {
    std::vector<std::string> days;
    const char* total;
  };
  const Case cases[] = {
      {{"--days", "1"}, "all files                       4       400 B         0         0 B"},
      {{"--days", "7"}, "all files                       6       600 B         0         0 B"},
      {{}, "all files                       6       600 B         0         0 B"},  // 30 days
      {{"--days", "41"}, "all files                       7       700 B         0         0 B"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-q", "stats"};
    args.insert(args.end(), c.days.begin(), c.days.end());
    RunResult r = node_.run(args);
    ASSERT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ(c.total, section(r.out, "Total").at(1)) << r.out;
  }
  for (const char* bad : {"0", "x", "36501", "-3"}) {
    RunResult r = node_.run({"-q", "stats", "--days", bad});
    EXPECT_EQ(1, r.exitCode) << bad;
    EXPECT_EQ(std::string("Invalid number of days \"") + bad + "\" after --days (1 to 36500)\n",
              r.err);
  }
  RunResult missing = node_.run({"-q", "stats", "--days"});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_EQ("Invalid number of days \"\" after --days (1 to 36500)\n", missing.err);
  RunResult withToss = node_.run({"-q", "stats", "toss"});
  EXPECT_EQ(1, withToss.exitCode);
  EXPECT_EQ("stats runs alone, without other commands\n", withToss.err);
}

// What a power cut or a hand leaves in the record is skipped and counted; the lines around it
// are summed, and the next append starts on a line of its own.
TEST_F(StatsTest, BadAndTornLinesAreSkippedWithACount) {
  writeFile(record(), oldLines(10, 1) + "garbage\n" + std::string(12, '\0') + "\n" +
                          std::to_string(now()) + " toss NODELIST 2:5020/2 1x job-1-9.1\n" +
                          oldLines(10, 1, "OTHER") + std::to_string(now()) + " toss NODE");
  RunResult r = node_.run({"-q", "stats"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("all files                       2       200 B         0         0 B",
            section(r.out, "Total").at(1));
  EXPECT_NE(std::string::npos, r.out.find("\n4 unreadable line(s) of the record skipped\n"))
      << r.out;

  receive("2:5020/2", "N1.ZIP", "ten bytes!", "NODELIST");
  ASSERT_EQ(0, node_.run({"-q", "toss"}).exitCode);
  std::vector<std::string> lines = recordLines();
  ASSERT_EQ(8u, lines.size());
  EXPECT_EQ(0u, lines[5].find(std::to_string(now()).substr(0, 6))) << lines[5];
  EXPECT_NE(std::string::npos, lines[5].find(" toss NODELIST 2:5020/2 10 job-")) << lines[5];
  RunResult after = node_.run({"-q", "stats"});
  EXPECT_EQ("all files                       3       210 B         2        20 B",
            section(after.out, "Total").at(1));
  EXPECT_NE(std::string::npos, after.out.find("\n3 unreadable line(s) of the record skipped\n"))
      << after.out;
}

// The record keeps statsDays days; it is rewritten only once its oldest line is a week past
// them, and with 0 nothing is recorded.
TEST_F(StatsTest, OldLinesGoOnceTheOldestIsAWeekPastStatsDays) {
  struct Case {
    const char* what;
    int64_t oldestAge;
    std::string setting;
    size_t linesAfter;
    bool dropped;
  };
  const Case cases[] = {
      {"past the bound and the week", 408 * kDay, "", 3, true},
      {"past the bound, within the week", 405 * kDay, "", 5, false},
      {"past a bound of 10 days", 18 * kDay, "statsDays 10", 3, true},
      {"nothing recorded", 408 * kDay, "statsDays 0", 3, false},
  };
  for (const Case& c : cases) {
    Node node;
    node.line("outbound $configDir/out").line("Link 2:5020/3").line("  ticPassword pwb");
    node.line("FileArea NODELIST $configDir/files/nodelist 2:5020/2 2:5020/3");
    if (!c.setting.empty()) node.line(c.setting);
    writeFile(node.path("busy/stats.mvr"), oldLines(c.oldestAge, 2) + oldLines(kDay, 1));
    node.receive("in", "a.tic", "N1.ZIP", "ten bytes!", "NODELIST", "From 2:5020/3\r\nPw pwb\r\n");
    ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode) << c.what;
    EXPECT_EQ(c.linesAfter, splitLines(readFile(node.path("busy/stats.mvr"))).size()) << c.what;
    bool dropped = false;
    for (const std::string& line : node.log()) {
      dropped = dropped || line.find(" line(s) older than ") != std::string::npos;
    }
    EXPECT_EQ(c.dropped, dropped) << c.what;
    if (c.dropped) {
      EXPECT_TRUE(node.logged("6 Statistics record " + node.path("busy/stats.mvr") +
                              ": 2 line(s) older than " + (c.setting.empty() ? "400" : "10") +
                              " days or unreadable dropped"))
          << c.what;
    }
  }
}

// A run killed at any moment leaves its files counted once: the record of an interrupted toss
// that the next run finishes adds only what was not counted yet.
TEST_F(StatsTest, KilledTossesCountEveryFileOnce) {
  constexpr int kFiles = 120;
  for (int i = 0; i < kFiles; ++i) {
    // Each of its own size, which tells its lines from those of the others.
    receive("2:5020/2", "F" + std::to_string(i) + ".ZIP", std::string(i + 1, 'f'), "NODELIST");
  }
  for (int delayUs : {3000, 15000, 40000, 80000, 150000}) {
    int pid = node_.start({"-q", "toss"});
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    node_.kill(pid);
    node_.wait(pid);
  }
  ASSERT_EQ(0, node_.runAsIs({"-q", "toss"}).exitCode);
  std::map<std::string, int> counted;  // "KIND LINK BYTES" -> times
  for (const std::string& line : recordLines()) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = line.find(' ', start)) != std::string::npos; start = end + 1) {
      fields.push_back(line.substr(start, end - start));
    }
    fields.push_back(line.substr(start));
    ASSERT_EQ(6u, fields.size()) << line;
    ++counted[fields[1] + " " + fields[3] + " " + fields[4]];
  }
  int tossed = 0, forwarded = 0;
  for (const auto& [key, times] : counted) {
    EXPECT_EQ(1, times) << key;
    (key.rfind("toss ", 0) == 0 ? tossed : forwarded) += 1;
  }
  EXPECT_EQ(kFiles, tossed);
  EXPECT_EQ(2 * kFiles, forwarded);
}

}  // namespace
}  // namespace movra_test
