// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/plain_name.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Runs plainNameError over sample names and compares the exact message, so rewording one breaks
// these tests. Several accepted names sit just beside a rule, as COM10.ZIP and LPT0 do next to the
// device names. "prn." breaks two rules and pins down that the ending is reported before the
// device. The mask test passes its kind explicitly, as the default is a file name.
TEST(PlainNameTest, FileNamesEveryFileSystemTakes) {
  const struct {
    const char* name;
    const char* why;  // "" for a plain name
  } cases[] = {
      {"NODELIST.Z12", ""},
      {"Region 28.zip", ""},
      {"archive.tar.gz", ""},
      {"CONSOLE.ZIP", ""},
      {"COM10.ZIP", ""},
      {"LPT0", ""},
      {"xcon.txt", ""},
      {".hidden", ""},
      {"victim.zi?", "holds a wildcard"},
      {"*.zip", "holds a wildcard"},
      {"files.bbs.", "ends in a dot or a blank"},
      {"X.ZIP ", "ends in a dot or a blank"},
      {"CON", "is a Windows device name"},
      {"nul.txt", "is a Windows device name"},
      {"COM1.ZIP", "is a Windows device name"},
      {"lpt9", "is a Windows device name"},
      {"Aux .tar.gz", "is a Windows device name"},
      {"prn.", "ends in a dot or a blank"},
      {"a<b", "holds a character Windows forbids"},
      {"a>b", "holds a character Windows forbids"},
      {"a\"b", "holds a character Windows forbids"},
      {"a|b", "holds a character Windows forbids"},
      {"c:x", "holds a path separator or a drive"},
      {"a\\b", "holds a path separator or a drive"},
      {"a\tb", "holds a control character"},
      {"..", "names a directory"},
      {"", "empty name"},
  };
  for (const auto& c : cases) {
    // The quotes make an empty name or a final blank visible in a failure message.
    EXPECT_EQ(c.why, plainNameError(c.name)) << '"' << c.name << '"';
  }
}

TEST(PlainNameTest, MasksMayHoldWildcardsButStayInTheirDirectory) {
  EXPECT_EQ("", plainNameError("NODEDIFF.*", NameKind::kMask));
  EXPECT_EQ("", plainNameError("*.?", NameKind::kMask));
  EXPECT_EQ("", plainNameError("FOO.", NameKind::kMask));
  EXPECT_EQ("holds a path separator or a drive", plainNameError("../*", NameKind::kMask));
  EXPECT_EQ("holds a character Windows forbids", plainNameError("a<*", NameKind::kMask));
  EXPECT_EQ("holds a control character", plainNameError("a\r*", NameKind::kMask));
}

}  // namespace
}  // namespace corvane
