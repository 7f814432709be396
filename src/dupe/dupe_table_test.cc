// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "dupe/dupe_table.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

TEST(DupeTableTest, GrowsAndKeepsTheLatestTimeOfEachKey) {
  DupeTable table;
  EXPECT_FALSE(table.find(7));
  // Keys that share their low bits land in one run of slots.
  for (uint64_t i = 0; i < 5000; ++i) table.insert(i << 32, static_cast<uint32_t>(i));
  table.insert(3ULL << 32, 1);      // older: kept as it was
  table.insert(4ULL << 32, 90000);  // newer: moves forward
  EXPECT_EQ(5000u, table.size());
  EXPECT_EQ(3u, table.find(3ULL << 32));
  EXPECT_EQ(90000u, table.find(4ULL << 32));
  EXPECT_EQ(4999u, table.find(4999ULL << 32));
  EXPECT_FALSE(table.find(5000ULL << 32));
  size_t visited = 0;
  table.forEach([&](uint64_t, uint32_t) { ++visited; });
  EXPECT_EQ(5000u, visited);
}

TEST(DupeTableTest, KeyZeroIsAnEntryLikeAnyOther) {
  DupeTable table;
  table.insert(0, 42);
  EXPECT_EQ(1u, table.size());
  EXPECT_EQ(42u, table.find(0));
}

}  // namespace
}  // namespace movra
