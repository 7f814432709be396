// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/temporaries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "msgbase/process.h"
#include "test_support.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;

// An id above every system's largest process id: no process has it.
constexpr const char* kEndedOwner = "2147483646";

// What ended processes left is removed, files and work directories alike; a temporary of a
// running process, and anything not named as ours, stays. A directory is looked at once.
TEST(TemporariesTest, TheNextWriterRemovesWhatEndedProcessesLeft) {
  movra_test::ScopedTempDir tmp;
  const std::string dir = tmp.file("area") + "/";
  const std::string running = std::to_string(currentProcessId());
  const std::string ended = std::string(".movra.conf.edit-") + kEndedOwner + "-3.tmp";
  const std::string endedDir = std::string(".unpack-") + kEndedOwner + "-0.tmp";
  const std::string kept[] = {".files.bbs.edit-" + running + "-1.tmp", "A.TMP",
                              std::string(".x-") + kEndedOwner + ".tmp", "files.bbs"};
  movra_test::writeFile(dir + ended, "a whole configuration, passwords and all");
  movra_test::writeFile(dir + endedDir + "/FILE_ID.DIZ", "unpacked");
  for (const std::string& name : kept) movra_test::writeFile(dir + name, "x");

  const std::string name = temporaryName(dir, "copy");
  EXPECT_EQ(dir + ".copy-" + running + "-", name.substr(0, name.rfind('-') + 1));
  EXPECT_FALSE(fs::exists(dir + ended));
  EXPECT_FALSE(fs::exists(dir + endedDir));
  for (const std::string& k : kept) EXPECT_TRUE(fs::exists(dir + k)) << k;

  movra_test::writeFile(dir + ended, "left after the directory was looked at");
  temporaryName(dir, "copy");
  EXPECT_TRUE(fs::exists(dir + ended));
}

TEST(TemporariesTest, NamesGiveTheirOwner) {
  unsigned long owner = 0;
  EXPECT_TRUE(isTemporaryName(".areas.conf.edit-4242-7.tmp", &owner));
  EXPECT_EQ(4242u, owner);
  for (const char* notOurs : {".x-+1-2.tmp", ".x-1-2", ".x-99999999999999999999-1.tmp"}) {
    EXPECT_FALSE(isTemporaryName(notOurs)) << notOurs;
  }
}

}  // namespace
}  // namespace msgbase
