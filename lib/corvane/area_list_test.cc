// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/area_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using movra_test::writeFile;

TEST(AreaListTest, ParseLine) {
  struct Case {
    std::string line;
    bool parsed;
    std::string name;
    std::string description;
  } cases[] = {
      {"NODELIST Zone 2 nodelist", true, "NODELIST", "Zone 2 nodelist"},
      {"NODELIST\tZone 2\tnodelist", true, "NODELIST", "Zone 2\tnodelist"},
      {"  NODELIST   Zone 2 nodelist  \r", true, "NODELIST", "Zone 2 nodelist"},
      {"NODELIST \t desc", true, "NODELIST", "desc"},
      {"FIDONEWS", true, "FIDONEWS", ""},
      {"FIDONEWS\r", true, "FIDONEWS", ""},
      {"", false, "", ""},
      {" \t \r", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AreaListItem item{"old", "old"};
    EXPECT_EQ(c.parsed, parseAreaListLine(c.line, &item));
    if (!c.parsed) continue;
    EXPECT_EQ(c.name, item.name);
    EXPECT_EQ(c.description, item.description);
  }
}

TEST(AreaListTest, ReadFile) {
  movra_test::ScopedTempDir dir;
  writeFile(dir.file("list"), "\nB.AREA second\r\n\r\n   \na.area\tfirst one\nC\n");
  AreaList list;
  std::string err;
  ASSERT_TRUE(readAreaListFile(dir.file("list"), &list, &err));
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ("B.AREA", list[0].name);
  EXPECT_EQ("second", list[0].description);
  EXPECT_EQ("a.area", list[1].name);
  EXPECT_EQ("first one", list[1].description);
  EXPECT_EQ("C", list[2].name);
  EXPECT_EQ("", list[2].description);

  AreaList none;
  EXPECT_FALSE(readAreaListFile(dir.file("missing"), &none, &err));
  EXPECT_EQ("No such file or directory", err);
  EXPECT_TRUE(none.empty());
}

TEST(AreaListTest, SortIgnoresCaseAndKeepsTheOrderOfEqualNames) {
  AreaList list = {{"beta", "1"}, {"ALPHA", "2"}, {"Beta", "3"}, {"alpha2", "4"}, {"BETA", "5"}};
  sortAreaList(list);
  std::string order;
  for (const AreaListItem& item : list) order += item.description;
  EXPECT_EQ("24135", order);
}

TEST(AreaListTest, Format) {
  EXPECT_EQ("", formatAreaList({}, 78));
  // Descriptions line up after the longest name; a name without description ends its line.
  EXPECT_EQ(
      " AB ...... first\r"
      " ABCDEFGH  second\r"
      " NODESC\r",
      formatAreaList({{"AB", "first"}, {"ABCDEFGH", "second"}, {"NODESC", ""}}, 78));

  // A long description goes on over lines indented to its column, none longer than the width.
  std::string words;
  for (int i = 0; i < 12; ++i) words += "word" + std::to_string(i) + " ";
  EXPECT_EQ(
      " AREA  word0 word1 word2\r"
      "       word3 word4 word5\r"
      "       word6 word7 word8\r"
      "       word9 word10\r"
      "       word11\r",
      formatAreaList({{"AREA", words}}, 24));

  // A word longer than the room left is not cut but stands on a line of its own; one long name
  // does not push the column past half the width.
  std::string longWord(30, 'x');
  EXPECT_EQ(" A ......... short\r" + std::string(13, ' ') + longWord + "\r" + " " +
                std::string(12, 'N') + "  d\r",
            formatAreaList({{"A", "short " + longWord}, {std::string(12, 'N'), "d"}}, 20));
}

TEST(AreaListTest, FormatShowsEveryAreaWithItsDescription) {
  AreaList list;
  std::vector<std::string> expected;  // every word of the list, in order
  for (int i = 0; i < 60; ++i) {
    std::string name = "AREA" + std::string(static_cast<size_t>(i % 25), 'N') + std::to_string(i);
    std::string description;
    expected.push_back(name);
    for (int w = 0; w < i % 17; ++w) {
      std::string word = "w" + std::to_string(i) + "x" + std::string(static_cast<size_t>(w), 'y');
      description += word + (w % 3 ? " " : "\t ");
      expected.push_back(word);
    }
    list.push_back({name, description});
  }
  std::string text = formatAreaList(list, 78);
  std::vector<std::string> shown;
  size_t start = 0;
  for (size_t end; (end = text.find('\r', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 78u) << line;
    for (size_t pos = 0; (pos = line.find_first_not_of(' ', pos)) != std::string::npos;) {
      size_t stop = std::min(line.find(' ', pos), line.size());
      std::string word = line.substr(pos, stop - pos);
      if (word.find_first_not_of('.') != std::string::npos) shown.push_back(word);
      pos = stop;
    }
  }
  EXPECT_EQ(text.size(), start);  // every line ends with CR
  EXPECT_EQ(expected, shown);
}

class IsAreaAvailableTest : public ::testing::Test {
 protected:
  // Writes the list with a time well in the past, so that the run may keep what it read.
  void writeList(const std::string& content, fs::file_time_type time) {
    writeFile(path_, content);
    fs::last_write_time(path_, time);
  }

  movra_test::ScopedTempDir dir_;
  std::string path_ = dir_.file("uplink.lst");
  fs::file_time_type past_ = fs::file_time_type::clock::now() - std::chrono::hours(1);
};

TEST_F(IsAreaAvailableTest, NamesWithoutRegardToCaseAndNoMasks) {
  writeList("\nNODELIST Zone 2 nodelist\nFIDONEWS\nF*\nNODELIST second\n", past_);
  struct Case {
    const char* name;
    bool offered;
    const char* description;
  } cases[] = {
      {"NODELIST", true, "Zone 2 nodelist"},  // the first line naming the area
      {"nodelist", true, "Zone 2 nodelist"},
      {"FidoNews", true, ""},
      {"NODE", false, "unchanged"},
      {"NODELIST2", false, "unchanged"},
      {"NODE*", false, "unchanged"},
      {"NODELIS?", false, "unchanged"},
      {"F*", false, "unchanged"},  // a mask is no name, even one the list spells out
      {"*", false, "unchanged"},
      {"", false, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string description = "unchanged";
    EXPECT_EQ(c.offered, IsAreaAvailable(c.name, path_, &description, 1));
    EXPECT_EQ(c.description, description);
  }
  std::string description = "unchanged";
  EXPECT_TRUE(IsAreaAvailable("NODELIST", path_, &description, 0));
  EXPECT_EQ("unchanged", description);
  EXPECT_TRUE(IsAreaAvailable("NODELIST", path_, nullptr, 1));

  EXPECT_FALSE(IsAreaAvailable("NODELIST", dir_.file("missing"), &description, 1));
  EXPECT_FALSE(IsAreaAvailable("NODELIST", dir_.path().string(), &description, 1));
}

TEST_F(IsAreaAvailableTest, ListChangedDuringTheRunIsReadAgain) {
  writeList("OLDAREA old\n", past_);
  EXPECT_TRUE(IsAreaAvailable("OLDAREA", path_, nullptr, 0));
  // Same size, later time.
  writeList("NEWAREA new\n", past_ + std::chrono::minutes(1));
  EXPECT_FALSE(IsAreaAvailable("OLDAREA", path_, nullptr, 0));
  EXPECT_TRUE(IsAreaAvailable("NEWAREA", path_, nullptr, 0));
  // Same time, other size.
  writeList("NEWAREA new\nMORE\n", past_ + std::chrono::minutes(1));
  EXPECT_TRUE(IsAreaAvailable("MORE", path_, nullptr, 0));
  EXPECT_FALSE(IsAreaAvailable("MORE", dir_.file("missing"), nullptr, 0));
}

TEST_F(IsAreaAvailableTest, ListWrittenJustNowIsNotKept) {
  // Changed within the timestamp resolution: the time says nothing, so the list is read again.
  auto now = fs::file_time_type::clock::now();
  writeList("FIRST1\n", now);
  EXPECT_TRUE(IsAreaAvailable("FIRST1", path_, nullptr, 0));
  writeList("OTHER2\n", now);
  EXPECT_TRUE(IsAreaAvailable("OTHER2", path_, nullptr, 0));
  EXPECT_FALSE(IsAreaAvailable("FIRST1", path_, nullptr, 0));
}

}  // namespace
}  // namespace corvane
