// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/page_names.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

// A run removes the files of the site's directory that isAreaPageName takes and it did not
// write: it must take no name a page of movra's cannot have.
TEST(PageNamesTest, OnlyNamesOfAreaPagesAreTakenForThem) {
  struct Case {
    const char* name;
    bool page;
  } cases[] = {
      {"area-one.html", true},      {"area-one.2.html", true},   {"area-net_ann-2.html", true},
      {"area-one.12.html", true},   {"area-one.02.html", false}, {"area-one.0.html", false},
      {"area-One.html", false},     {"area-.html", false},       {"area-one..html", false},
      {"area-one.2.x.html", false}, {"area-one.htm", false},     {"index.html", false},
      {"area-one.html.tmp", false}, {".area-one.html", false},   {"area-a.b.html", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.page, isAreaPageName(c.name)) << c.name;
}

TEST(PageNamesTest, StemsAreSafeDistinctAndTakenByTheirOwnPages) {
  PageNames names;
  const std::string longName(80, 'X');
  struct Case {
    const char* area;
    std::string stem;
  } cases[] = {
      {"NET.ANN", "area-net_ann"},
      {"net_ann", "area-net_ann-2"},
      {"NET_ANN", "area-net_ann-3"},
      {"../..", "area-_____"},
      {"", "area-_"},
      {"A/B\\C", "area-a_b_c"},
      {"\x8E\x99", "area-__"},
      {"area-net_ann-2", "area-area-net_ann-2"},
  };
  for (const Case& c : cases) {
    const std::string stem = names.stemFor(c.area);
    EXPECT_EQ(c.stem, stem) << c.area;
    EXPECT_TRUE(isAreaPageName(areaPageName(stem, 1))) << stem;
    EXPECT_TRUE(isAreaPageName(areaPageName(stem, 7))) << stem;
  }
  EXPECT_EQ("area-" + std::string(64, 'x'), names.stemFor(longName));
  EXPECT_EQ("area-" + std::string(64, 'x') + "-2", names.stemFor(longName + "Y"));
}

}  // namespace
}  // namespace movra
