// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "run/new_file_list.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

bool sameRecord(const NewFile& a, const NewFile& b) {
  return a.ourAddress == b.ourAddress && std::equal(a.origin, a.origin + 4, b.origin) &&
         std::equal(a.uploader, a.uploader + 4, b.uploader) && a.date == b.date &&
         a.areaName == b.areaName && a.areaDescription == b.areaDescription &&
         a.fileName == b.fileName && a.descLines == b.descLines && a.size == b.size;
}

// Records held and spilled in turns come back whole and in the order they were added, also
// after the list was emptied once.
TEST(NewFileListTest, RecordsComeBackInOrder) {
  std::deque<corvane::Addr> ours(2);
  ours[1].zone = 2;
  std::vector<NewFile> records;
  for (int i = 0; i < 40; ++i) {
    NewFile f;
    f.ourAddress = i % 3 == 0 ? nullptr : &ours[i % 2];
    f.origin[0] = 2;
    f.origin[3] = static_cast<uint32_t>(i);
    f.uploader[2] = static_cast<uint32_t>(i + 1);
    f.date = 0xfffffff0u + static_cast<uint32_t>(i % 16);
    f.areaName = "AREA" + std::to_string(i % 4);
    f.areaDescription = i % 2 ? "" : "described";
    f.fileName = std::string(static_cast<size_t>(i + 1), 'F') + ".ZIP";
    f.descLines = {"line " + std::to_string(i), "", std::string(300, 'd')};
    if (i % 5 == 0) f.descLines.clear();
    f.size = uint64_t{5} << 32 | static_cast<uint64_t>(i);
    records.push_back(f);
  }
  NewFileList list(ours, 2000);  // a few records at a time
  for (int round = 0; round < 2; ++round) {
    std::string err;
    for (const NewFile& f : records) ASSERT_TRUE(list.add(f, &err)) << err;
    EXPECT_EQ(records.size(), list.size());
    std::vector<NewFile> back;
    ASSERT_TRUE(list.takeAll(&back, &err)) << err;
    ASSERT_EQ(records.size(), back.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_TRUE(sameRecord(records[i], back[i])) << "record " << i;
    }
    EXPECT_TRUE(list.empty());
  }
}

}  // namespace
}  // namespace movra
