#include "corvane/strings.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace corvane {
namespace {

TEST(StringsTest, Patimat) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"NODELIST.Z12", "nodelist.z??", true},
      {"nodelist.z1", "NODELIST.Z??", false},
      {"FILE.TIC", "*.tic", true},
      {"file.tic.bak", "*.tic", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"abc", "a*b*c", true},
      {"aXbYc", "a*b*c", true},
      {"acb", "a*b*c", false},
      {"R50EFILES", "r50*", true},
      {"anything", "**", true},
      {"ab", "a?b", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.match, patimat(c.name, c.mask)) << c.name << " ~ " << c.mask;
  }
}

TEST(StringsTest, TrimAndStrip) {
  std::string line = " \t value with blanks \r\n";
  trimLine(line);
  EXPECT_EQ("value with blanks", line);
  line = " \t\r\n";
  trimLine(line);
  EXPECT_EQ("", line);
  EXPECT_EQ("rest", stripLeadingChars("+-+rest", "+-"));
  EXPECT_EQ("", stripLeadingChars("+++", "+"));
}

TEST(StringsTest, ReadLineHandlesEveryLineEnd) {
  movra_test::ScopedTempDir dir;
  movra_test::writeFile(dir.file("t"), "one\r\ntwo\n\nlast");
  std::FILE* f = std::fopen(dir.file("t").c_str(), "rb");
  ASSERT_NE(nullptr, f);
  std::vector<std::string> lines;
  while (auto line = readLine(f)) lines.push_back(*line);
  std::fclose(f);
  EXPECT_EQ((std::vector<std::string>{"one", "two", "", "last"}), lines);
}

}  // namespace
}  // namespace corvane
