// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A run as root in a node tree that another user owns (the user the mailer runs as): what it
// makes belongs to root and that user's runs cannot replace it, so the run says so.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "node.h"

namespace movra_test {
namespace {

namespace fs = std::filesystem;

TEST(RootRunTest, ARunAsRootInAnotherUsersTreeIsWarnedAbout) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a run as root can be warned about";
  Node node;
  node.line("outbound $configDir/out").line("screenLogLevels \"\"");
  auto warnings = [&] {
    std::vector<std::string> found;
    for (const std::string& line : node.log()) {
      if (line.rfind("9 Running as root", 0) == 0) found.push_back(line);
    }
    return found;
  };
  ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
  EXPECT_EQ((std::vector<std::string>{}), warnings()) << "a tree of root's own";

  const struct passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nullptr, nobody);
  for (const auto& e : fs::recursive_directory_iterator(node.path(""))) {
    ASSERT_EQ(0, ::lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid)) << e.path();
  }
  fs::remove(node.path("log/movra.log"));
  ASSERT_EQ(0, node.run({"-q", "toss"}).exitCode);
  EXPECT_EQ((std::vector<std::string>{"9 Running as root, but outbound " + node.path("out/") +
                                      " is owned by nobody: what this run makes belongs to root, "
                                      "and runs as nobody cannot replace or remove it"}),
            warnings());
}

}  // namespace
}  // namespace movra_test
