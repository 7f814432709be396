// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/name_index.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace corvane {
namespace {

struct Named {
  std::string name;
};

TEST(NameIndexTest, FindsWithoutRegardToCaseAndKeepsTheFirstOfAName) {
  NameIndex<Named> index;
  EXPECT_EQ(nullptr, index.find("anything"));
  Named first{"Files.New"}, again{"FILES.NEW"}, other{"files.old"};
  EXPECT_TRUE(index.insert(&first));
  EXPECT_FALSE(index.insert(&again));
  EXPECT_TRUE(index.insert(&other));
  EXPECT_EQ(&first, index.find("files.NEW"));
  EXPECT_EQ(&other, index.find("FILES.OLD"));
  EXPECT_EQ(nullptr, index.find("files.ne"));
  EXPECT_EQ(nullptr, index.find("Files.New "));
  // Only letters A-Z fold: other bytes must match as they are.
  Named accented{"\xC4rea"};
  EXPECT_TRUE(index.insert(&accented));
  EXPECT_EQ(nullptr, index.find("\xE4rea"));
  EXPECT_EQ(&accented, index.find("\xC4REA"));

  index.erase(&again);  // not the record indexed under the name: nothing happens
  EXPECT_EQ(&first, index.find("files.new"));
  index.erase(&first);
  EXPECT_EQ(nullptr, index.find("files.new"));
  EXPECT_EQ(2u, index.size());
}

// Enough records for the table to grow several times and for runs of taken slots to form, so
// that taking records out has to move the ones after them.
TEST(NameIndexTest, EveryOtherRecordStaysFoundAfterErasures) {
  NameIndex<Named> index;
  std::deque<Named> records;
  for (int i = 0; i < 5000; ++i) records.push_back({"AREA." + std::to_string(i)});
  for (Named& record : records) ASSERT_TRUE(index.insert(&record));
  for (size_t i = 0; i < records.size(); i += 3) index.erase(&records[i]);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(i % 3 == 0 ? nullptr : &records[i], index.find("area." + std::to_string(i))) << i;
  }
  EXPECT_EQ(5000u - 1667u, index.size());
  for (size_t i = 0; i < records.size(); i += 3) EXPECT_TRUE(index.insert(&records[i]));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(&records[i], index.find(records[i].name)) << i;
  }
}

}  // namespace
}  // namespace corvane
