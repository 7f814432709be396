// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_platform.h"

namespace msgbase {
namespace {

// Only an id no process has counts as ended: a process that may not be signalled (another
// user's) is running, or its lock and temporaries would be taken from under it.
TEST(ProcessTest, EndedOnlyWhenNoProcessHasTheId) {
  EXPECT_FALSE(processEnded(currentProcessId()));
  const unsigned long ended = movra_test::endedProcessId();
  ASSERT_NE(0u, ended);
  EXPECT_TRUE(processEnded(ended));

  // Looked at from a user who may not signal it; as root, a child that gives up root looks.
  if (geteuid() != 0) {
    EXPECT_FALSE(processEnded(1));
    return;
  }
  const unsigned long parent = currentProcessId();
  const std::vector<int> codes = movra_test::runInChildProcesses({[parent] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 2;
    return processEnded(parent) ? 1 : 0;
  }});
  ASSERT_EQ(1u, codes.size());
  EXPECT_EQ(0, codes[0]);
}

}  // namespace
}  // namespace msgbase
