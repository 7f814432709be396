// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/outbound.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace corvane {
namespace {

// A text that does not parse is a non-fatal failure that names the text; the test goes on with
// whatever `a` then holds.
Addr addr(const char* text) {
  Addr a;
  EXPECT_TRUE(string2addr(text, &a)) << text;
  return a;
}

// The first configured address sets both the main zone (2) and our domain (fidonet), and each row
// varies one rule against it. Zone 4096 is above 0xfff, so its extension takes four digits,
// ".1000"; 5020/1398 gives "139c0576". The last row is in zone 2 and still gets ".002", since
// another domain's directory has the extension even for the main zone, and its name is cut to
// eight characters.
TEST(OutboundTest, DirectoriesByZoneDomainAndPoint) {
  Config config;
  config.outbound = "/ftn/outbound/";
  config.addresses.push_back(addr("2:5020/1@fidonet"));
  struct Case {
    const char* address;
    const char* dir;
  } cases[] = {
      {"2:5020/2", "/ftn/outbound/"},
      {"2:5020/2@FidoNet", "/ftn/outbound/"},
      {"3:712/848", "/ftn/outbound.003/"},
      {"4096:1/1", "/ftn/outbound.1000/"},
      {"2:5020/1398.11", "/ftn/outbound/139c0576.pnt/"},
      {"39:100/1@AmigaNet", "/ftn/amiganet.027/"},
      {"2:100/1@averylongdomain", "/ftn/averylon.002/"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(movra_test::samePath(c.dir, outboundDirectory(config, addr(c.address))));
  }
}

TEST(OutboundTest, BusyFileIsExclusive) {
  movra_test::ScopedTempDir dir;
  Config config;
  config.outbound = dir.file("out") + "/";
  // Only the outbound itself is made here: the call creates the missing "139c0002.pnt" after its
  // first attempt fails, but would not create the outbound.
  std::filesystem::create_directory(config.outbound);
  config.addresses.push_back(addr("2:5020/1"));
  Link link;
  link.address = addr("2:5020/2.7");
  std::string err;
  ASSERT_EQ(OutboundResult::kOutboundFree,
            NCreateOutboundFileName(config, link, flDirect, kFlowFile, &err))
      << err;
  EXPECT_TRUE(movra_test::samePath(config.outbound + "139c0002.pnt/00000007.dlo", link.flowFile));
  EXPECT_TRUE(movra_test::samePath(config.outbound + "139c0002.pnt/00000007.bsy", link.busyFile));
  EXPECT_TRUE(std::filesystem::exists(link.busyFile));
  // Held by someone (here: ourselves, a moment ago): busy, and the file is left alone.
  EXPECT_EQ(OutboundResult::kOutboundBusy,
            NCreateOutboundFileName(config, link, flNormal, kFlowFile, &err));
  // The names are set before the busy file is tried, so the flow file follows the new flavour even
  // on a busy result. The busy name has no flavour in it, so one busy file covers them all.
  EXPECT_TRUE(movra_test::samePath(config.outbound + "139c0002.pnt/00000007.flo", link.flowFile));

  Config none;
  EXPECT_EQ(OutboundResult::kOutboundError,
            NCreateOutboundFileName(none, link, flNormal, kFlowFile, &err));
  EXPECT_EQ("no outbound directory is configured (keyword \"outbound\")", err);
}

// An address no reader gives (a record filled by hand): refused, so that no name of nine hex
// digits is ever made.
TEST(OutboundTest, RefusesAddressPartsAboveFourHexDigits) {
  movra_test::ScopedTempDir dir;
  Config config;
  config.outbound = dir.file("out") + "/";
  config.addresses.push_back(addr("2:5020/1"));
  Link link;
  link.address = addr("2:5020/2");
  for (uint32_t Addr::*part : {&Addr::zone, &Addr::net, &Addr::node, &Addr::point}) {
    // Starts again from a valid address, so that just one part is too large in each round; 0x10000
    // is the first value past four hex digits.
    link.address = addr("2:5020/2");
    link.address.*part = 0x10000;
    std::string err;
    EXPECT_EQ(OutboundResult::kOutboundError,
              NCreateOutboundFileName(config, link, flNormal, kFlowFile, &err));
    EXPECT_NE(std::string::npos, err.find(": the address has a part above 65535")) << err;
  }
  // The refusal comes before any directory or file is made.
  EXPECT_FALSE(std::filesystem::exists(config.outbound));
}

TEST(OutboundTest, Fileboxes) {
  Config config;
  Link link;
  link.address = addr("2:5020/1398.11");
  EXPECT_FALSE(needUseFileBoxForLink(config, link));
  link.useFileBox = 1;
  EXPECT_FALSE(needUseFileBoxForLink(config, link));  // no root configured
  config.fileBoxesDir = "/boxes/";
  EXPECT_TRUE(needUseFileBoxForLink(config, link));
  EXPECT_TRUE(movra_test::samePath("/boxes/2.5020.1398.11/", makeFileBoxName(config, link)));
  link.fileFlavour = flHold;
  EXPECT_TRUE(movra_test::samePath("/boxes/2.5020.1398.11.h/", makeFileBoxName(config, link)));
  // The link's own box is returned as it stands: the hold flavour set above adds no ".h" to it.
  link.fileBox = "/own/box/";
  EXPECT_TRUE(movra_test::samePath("/own/box/", makeFileBoxName(config, link)));
}

}  // namespace
}  // namespace corvane
