/*
 * Runs a table of paths through isNormalAbsolutePath and, for the rows marked normal, also checks
 * that std::filesystem's absolute, lexically normal form is the very same string.
 */
#include "corvane/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane {
namespace {

// The fast check must agree with what std::filesystem makes of the path.
TEST(PathsTest, NormalAbsolutePathAgreesWithFilesystem) {
  if (kPathSeparator != '/') GTEST_SKIP() << "POSIX paths";
  struct Case {
    const char* path;
    bool normal;
  } cases[] = {
      {"/", true},
      {"/node/out/139c0003.flo", true},
      {"/node/ticout/", true},
      {"/node/.hidden/a.tic", true},
      {"/node/..x/a", true},
      {"node/out", false},
      {"", false},
      {"./out", false},
      {"/node//out", false},
      {"/node/./out", false},
      {"/node/../out", false},
      {"/node/out/.", false},
      {"/node/out/..", false},
      {"//node", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.normal, isNormalAbsolutePath(c.path)) << c.path;
    // Rows marked false stop here: absolute() would resolve "node/out" against the current
    // directory, so its result would depend on where the test runs.
    if (c.normal) {
      std::filesystem::path p(c.path);
      EXPECT_EQ(c.path, std::filesystem::absolute(p).lexically_normal().string()) << c.path;
    }
  }
}

}  // namespace
}  // namespace corvane
