// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "purge/refused_tics.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

TEST(RefusedTicsTest, NamesOfRefusedTicFiles) {
  for (const char* refused :
       {"a.sec", "a.ACS", "a.bad", "a.ntu", "a.dup", "a.ba0", "a.b12", "a.s99", "x.y.du7"}) {
    EXPECT_TRUE(isRefusedTicName(refused)) << refused;
  }
  // A TIC file still to toss, other files, and names of three digits only.
  for (const char* other :
       {"a.tic", "a.zip", "a.000", "a.bak", "a.sex", "bad", "a.bad2", "a.ba", "a.ntux", "a.x12"}) {
    EXPECT_FALSE(isRefusedTicName(other)) << other;
  }
}

}  // namespace
}  // namespace movra
