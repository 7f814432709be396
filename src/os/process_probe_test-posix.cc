// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "os/process_probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_platform.h"

namespace movra {
namespace {

TEST(ProcessProbeTest, GoneOnlyWhenNoProcessHasTheId) {
  EXPECT_EQ(ProcessState::kOther, probeProcess(getpid()));  // running, and not a movra
  const unsigned long ended = movra_test::endedProcessId();
  ASSERT_NE(0u, ended);
  EXPECT_EQ(ProcessState::kGone, probeProcess(static_cast<int64_t>(ended)));
  for (int64_t noProcess : {int64_t{0}, int64_t{-1}, int64_t{0x80000000}})
    EXPECT_EQ(ProcessState::kGone, probeProcess(noProcess));
}

}  // namespace
}  // namespace movra
