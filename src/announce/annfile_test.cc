// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/annfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "corvane/config_reader.h"
#include "test_support.h"

namespace movra {
namespace {

using movra_test::readText;
using movra_test::writeFile;

const std::string kDashes(67, '-');
const std::string kFilesHeader =
    "File             Size         Area                 Origin\n"
    "---------------- ------------ -------------------- ----------------\n";

TEST(AnnFileTest, EntriesAndHeaders) {
  movra_test::ScopedTempDir dir;
  corvane::Config config;
  corvane::Addr origin;
  corvane::string2addr("2:222/2.3", &origin);
  std::string files = dir.file("new.txt");
  ListEntry a = annFileEntry(config, files, "A.ZIP", 1234, "NODELIST", origin, {"one", "two"});
  ListEntry b = annFileEntry(config, files, "B.ZIP", 5, std::string(30, 'X'), origin, {});
  ASSERT_EQ(0, appendListEntry(a, listFileEnd(files), false, nullptr));
  ASSERT_EQ(0, appendListEntry(b, listFileEnd(files), false, nullptr));
  EXPECT_EQ(kFilesHeader +
                "A.ZIP            1234         NODELIST             2:222/2.3\none\ntwo\n" +
                kDashes + "\n" + "B.ZIP            5            " + std::string(30, 'X') +
                " 2:222/2.3\n" + kDashes + "\n",
            readText(files));

  std::string areas = dir.file("areas.txt");
  writeFile(areas, "");  // an existing empty file gets no header
  ASSERT_EQ(0, appendListEntry(annFechoEntry(areas, "NEW.AREA", "2:5020/2"), 0, false, nullptr));
  EXPECT_EQ("Created  NEW.AREA" + std::string(44, ' ') + " 2:5020/2\n", readText(areas));
  std::string fresh = dir.file("fresh.txt");
  ASSERT_EQ(0, appendListEntry(annFechoEntry(fresh, "X", "1:2/3"), -1, false, nullptr));
  EXPECT_EQ("Action   Name" + std::string(49, ' ') + "By\n" + std::string(79, '-') +
                "\nCreated  X" + std::string(51, ' ') + " 1:2/3\n",
            readText(fresh));
  // A new list whose header and entry a power cut left as NUL bytes is written as new.
  std::string torn = dir.file("torn.txt");
  writeFile(torn, std::string(90, '\0'));
  ASSERT_EQ(0,
            appendListEntry(annFechoEntry(torn, "X", "1:2/3"), listFileEnd(torn), false, nullptr));
  EXPECT_EQ(readText(fresh), readText(torn));
  std::string err;
  std::string nowhere = dir.file("no/such/dir/x.txt");
  EXPECT_EQ(-1, appendListEntry(annFechoEntry(nowhere, "X", "1:2/3"), -1, false, &err));
  EXPECT_EQ(nowhere + ": " + std::generic_category().message(ENOENT), err);
}

// A second attempt after one cut short: whatever the first left, the entry is in the file once
// and whole, and nothing before it changes.
TEST(AnnFileTest, AnEntryIsWrittenOnceAcrossAttempts) {
  movra_test::ScopedTempDir dir;
  corvane::Config config;
  corvane::Addr origin;
  const std::string earlier = kFilesHeader + "OLD.ZIP ...\n" + kDashes + "\n";
  ListEntry entry = annFileEntry(config, dir.file("new.txt"), "A.ZIP", 7, "AREA", origin, {"d"});
  struct Case {
    const char* name;
    std::string before;  // the file before the first attempt; "-" for none
    std::string left;    // what the first attempt left after it
  } cases[] = {
      {"nothing written", earlier, ""},
      {"written whole", earlier, entry.text},
      {"cut short in a line", earlier, entry.text.substr(0, 10)},
      {"cut short after whole lines", earlier, entry.text.substr(0, entry.text.find('\n') + 3)},
      {"written whole, more after it", earlier, entry.text + "NEXT.ZIP ...\n"},
      {"a new file, written whole", "-", kFilesHeader + entry.text},
      {"a new file, cut short in the header", "-", kFilesHeader.substr(0, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(entry.path);
    if (c.before != "-") writeFile(entry.path, c.before);
    int64_t from = listFileEnd(entry.path);
    std::string start = c.before == "-" ? "" : c.before;
    if (!(start + c.left).empty()) writeFile(entry.path, start + c.left);
    std::string err;
    ASSERT_EQ(0, appendListEntry(entry, from, true, &err)) << err;
    std::string expected = c.before == "-" ? kFilesHeader + entry.text : c.before + entry.text;
    if (c.left.find("NEXT.ZIP") != std::string::npos) expected = c.before + c.left;
    EXPECT_EQ(expected, readText(entry.path));
  }
}

}  // namespace
}  // namespace movra
