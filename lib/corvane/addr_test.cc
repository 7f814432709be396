// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/addr.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Checks how address text is read, printed and compared. Accepted forms are parsed, compared field
// by field and printed again; refused forms must leave the output address alone. The comparison
// test builds its addresses with string2addr too, so a parsing error shows up there as well.
TEST(AddrTest, ParsesAndPrintsEveryForm) {
  struct Case {
    const char* text;
    uint32_t zone, net, node, point;
    const char* domain;
    const char* printed;
  } cases[] = {
      {"2:5020/1", 2, 5020, 1, 0, "", "2:5020/1"},
      {"2:5020/1.0", 2, 5020, 1, 0, "", "2:5020/1"},
      {"2:5020/1398.11", 2, 5020, 1398, 11, "", "2:5020/1398.11"},
      {"39:100/1@amiganet", 39, 100, 1, 0, "amiganet", "39:100/1@amiganet"},
      {"fidonet#2:5020/1.7", 2, 5020, 1, 7, "fidonet", "2:5020/1.7@fidonet"},
      {"65535:65535/65535.65535", 65535, 65535, 65535, 65535, "", "65535:65535/65535.65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Addr a;
    // A failed parse ends the test here, since the field checks below would then only see the
    // defaults of `a`.
    ASSERT_TRUE(string2addr(c.text, &a));
    EXPECT_EQ(c.zone, a.zone);
    EXPECT_EQ(c.net, a.net);
    EXPECT_EQ(c.node, a.node);
    EXPECT_EQ(c.point, a.point);
    EXPECT_EQ(c.domain, a.domain);
    // Printing normalises: "2:5020/1.0" comes back as "2:5020/1", and a leading "fidonet#" moves
    // to the end as "@fidonet".
    EXPECT_EQ(c.printed, aka2str(a));
  }
}

TEST(AddrTest, RefusesWhatIsNoAddress) {
  // 4294967297 is 2^32 + 1: cut to 32 bits it would become node 1, so the range must be checked
  // before narrowing.
  for (const char* text : {"",
                           "2",
                           "2:5020",
                           "2:5020/",
                           "2:/1",
                           "2:5020/1.",
                           "2:5020/1x",
                           "2:5020/1@",
                           "a#2:5020/1@b",
                           "#2:5020/1",
                           "2:5020/1 ",
                           " 2:5020/1",
                           "-2:5020/1",
                           "4294967296:1/1",
                           "2:5020/1@dom ain",
                           "2:5020/1.2.3",
                           "65536:1/1",
                           "2:65536/1",
                           "2:5020/65536",
                           "2:5020/1.65536",
                           "2:5020/4294967297",
                           "+2:5020/1"}) {
    SCOPED_TRACE(text);
    Addr a;
    // 77 differs from the default zone 0, so a reset of the address would show as well as a parsed
    // number.
    a.zone = 77;
    EXPECT_FALSE(string2addr(text, &a));
    EXPECT_EQ(77u, a.zone);  // untouched
  }
}

TEST(AddrTest, ComparesDomainsOnlyWhenBothHaveOne) {
  // EXPECT_TRUE is needed here: a fatal ASSERT returns without a value, which a lambda returning
  // Addr cannot do.
  auto parse = [](const char* text) {
    Addr a;
    EXPECT_TRUE(string2addr(text, &a)) << text;
    return a;
  };
  EXPECT_EQ(0, addrComp(parse("2:5020/1"), parse("2:5020/1@fidonet")));
  EXPECT_EQ(0, addrComp(parse("2:5020/1@FidoNet"), parse("2:5020/1@fidonet")));
  EXPECT_NE(0, addrComp(parse("2:5020/1@fidonet"), parse("2:5020/1@othernet")));
  EXPECT_NE(0, addrComp(parse("2:5020/1"), parse("2:5020/1.1")));
  EXPECT_NE(0, addrComp(parse("2:5020/1"), parse("1:5020/1")));
}

}  // namespace
}  // namespace corvane
