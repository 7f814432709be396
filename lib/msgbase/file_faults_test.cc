// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/file_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "msgbase/durable_sync.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "test_support.h"

namespace msgbase {
namespace {

FileCall failing;

int failTheKindAsked(FileCall call) {
  return call == failing ? ENOSPC : 0;
}

// Each helper asks the seam before its call: the kind asked for fails with the errno the hook
// gives and changes nothing, the others go through, and without a hook all of them go through.
TEST(FileFaultsTest, EachHelperFailsWhenItsKindIsAsked) {
  struct Case {
    const char* name;
    FileCall call;
    // Makes the call on `path` (which holds "old"); true when it succeeded.
    std::function<bool(const std::string& path)> attempt;
  } cases[] = {
      {"open", FileCall::kOpen,
       [](const std::string& path) { return RandomFile().open(path, OpenMode::kReadWrite); }},
      {"write", FileCall::kWrite,
       [](const std::string& path) {
         RandomFile f;
         return f.open(path, OpenMode::kReadWrite) && f.writeAt(0, "new");
       }},
      {"read", FileCall::kRead,
       [](const std::string& path) {
         RandomFile f;
         std::string data;
         return f.open(path, OpenMode::kRead) && f.readAt(0, 3, &data);
       }},
      {"truncate", FileCall::kFtruncate,
       [](const std::string& path) {
         RandomFile f;
         return f.open(path, OpenMode::kReadWrite) && f.truncate(0) && f.writeAt(0, "new");
       }},
      {"unlink", FileCall::kUnlink, [](const std::string& path) { return removeFile(path); }},
      {"mkdir", FileCall::kMkdir,
       [](const std::string& path) { return _createDirectoryTree(path + ".d/sub") == 0; }},
      {"fsync", FileCall::kFsync, [](const std::string& path) { return syncFileAt(path) == 0; }},
  };
  movra_test::ScopedTempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp.file(c.name);
    movra_test::writeFile(path, "old");
    failing = c.call;
    setFileFaultHook(&failTheKindAsked);
    errno = 0;
    EXPECT_FALSE(c.attempt(path));
    EXPECT_EQ(ENOSPC, errno);
    EXPECT_EQ("old", movra_test::readFile(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".d"));

    setFileFaultHook(nullptr);
    EXPECT_TRUE(c.attempt(path));
  }
}

}  // namespace
}  // namespace msgbase
