// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "names/name_case.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

// Runs a table of names through isShortName and applyNameCase with short names set to upper case
// and long ones left as they stand, then turns the long rule to lower case.
TEST(NameCaseTest, ShortNamesTakeTheirRuleLongOnesTheirs) {
  corvane::Config config;
  config.shortNameCase = 1;
  config.longNameCase = 2;
  // Names just past a limit count as long: longname1 has nine characters before the dot, html four
  // after it.
  struct Case {
    std::string name, result;
    bool shortName;
  } cases[] = {
      {"readme.txt", "README.TXT", true},        {"ReadMe.txt", "ReadMe.txt", false},
      {"a name.txt", "a name.txt", false},       {"archive.tar.gz", "archive.tar.gz", false},
      {"longname1.zip", "longname1.zip", false}, {"file.html", "file.html", false},
      {"{a}-!.x_~", "{A}-!.X_~", true},          {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.shortName, isShortName(c.name));
    std::string name = c.name;
    EXPECT_EQ(c.result, applyNameCase(config, name));
  }
  config.longNameCase = 0;
  std::string mixed = "ReadMe.TXT";
  EXPECT_EQ("readme.txt", applyNameCase(config, mixed));
}

}  // namespace
}  // namespace movra
