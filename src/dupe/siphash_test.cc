// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "dupe/siphash.h"

#include <gtest/gtest.h>

#include <string>

namespace movra {
namespace {

// The vectors of the SipHash paper: key 00 01 .. 0f, messages 00 01 .. (n-1).
TEST(SipHashTest, ReferenceVectors) {
  SipKey key;
  for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i);
  std::string message;
  for (int i = 0; i < 15; ++i) message.push_back(static_cast<char>(i));
  EXPECT_EQ(0x726fdb47dd0e0e31ULL, siphash24(key, ""));
  EXPECT_EQ(0xa129ca6149be45e5ULL, siphash24(key, message));
}

}  // namespace
}  // namespace movra
