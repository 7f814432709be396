// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/line_end.h"

#include <gtest/gtest.h>

#include <string>

#include "corvane/files.h"
#include "test_support.h"

namespace corvane {
namespace {

using movra_test::readFile;
using movra_test::writeFile;

// A flow file or files.bbs written again keeps the line end it has, whatever wrote it first; a
// new one gets the platform's. Lines come in with LF.
TEST(LineEndTest, AppendsAndRewritesKeepTheFilesLineEnd) {
  const std::string platform(kPlatformLineEnd);
  struct Case {
    const char* name;
    const char* content;  // nullptr: no such file
    std::string appended;
    std::string rewritten;
  } cases[] = {
      {"a new file", nullptr, "^b.tic" + platform + "b.zip" + platform,
       "^b.tic" + platform + "b.zip" + platform},
      {"an empty file", "", "^b.tic" + platform + "b.zip" + platform,
       "^b.tic" + platform + "b.zip" + platform},
      {"CR LF", "a.zip\r\n", "a.zip\r\n^b.tic\r\nb.zip\r\n", "^b.tic\r\nb.zip\r\n"},
      {"LF", "a.zip\n", "a.zip\n^b.tic\nb.zip\n", "^b.tic\nb.zip\n"},
      {"LF after a CR LF line", "a.zip\r\nc.zip\n", "a.zip\r\nc.zip\n^b.tic\nb.zip\n",
       "^b.tic\nb.zip\n"},
      {"CR LF with a torn end", "a.zip\r\nc.z", "a.zip\r\n^b.tic\r\nb.zip\r\n",
       "^b.tic\r\nb.zip\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    movra_test::ScopedTempDir dir;
    const std::string appended = dir.file("appended.flo");
    const std::string rewritten = dir.file("rewritten.flo");
    if (c.content) {
      writeFile(appended, c.content);
      writeFile(rewritten, c.content);
    }
    std::string err;
    ASSERT_EQ(0, appendLines(appended, "^b.tic\nb.zip\n", &err)) << err;
    EXPECT_EQ(c.appended, readFile(appended));
    ASSERT_EQ(0, replaceLines(rewritten, "^b.tic\nb.zip\n", false, &err)) << err;
    EXPECT_EQ(c.rewritten, readFile(rewritten));
  }
}

}  // namespace
}  // namespace corvane
