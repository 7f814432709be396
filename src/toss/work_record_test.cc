#include "toss/work_record.h"

#include <gtest/gtest.h>

#include "corvane/config_reader.h"
#include "test_support.h"

namespace movra {
namespace {

using movra_test::writeFile;

// What a power loss leaves of a record: lines it cut short as NUL bytes, with the lines appended
// after them glued on. What follows the NULs counts; what they cut short does not.
TEST(WorkRecordTest, LinesAPowerLossCutShortAreIgnoredAndTheOnesAfterThemCount) {
  movra_test::ScopedTempDir dir;
  writeFile(dir.file("c.conf"),
            "address 2:5020/1\n"
            "inboundDir $configDir/in\n"
            "outbound $configDir/out\n"
            "busyDir $configDir/busy\n"
            "Link 2:5020/2\n"
            "FileArea AREA $configDir/files 2:5020/2\n");
  std::unique_ptr<corvane::Config> config;
  std::string err;
  ASSERT_EQ(corvane::ConfigStatus::kOk, corvane::readConfig(dir.file("c.conf"), &config, &err))
      << err;
  writeFile(dir.file("in/F.ZIP"), "data");
  const std::string record = dir.file("busy.work/job-1-0");
  writeFile(record, "movra work 1\npid 1\nmode 1\narea AREA\nsource " + dir.file("in/F.ZIP") +
                        "\ndestination " + dir.file("files/F.ZIP") + "\nforward " +
                        dir.file("files/F.ZIP") + "\nT File F.ZIP\nT Area AREA\nbegin\n" +
                        std::string(12, '\0') + "done described\ndone plac" +
                        std::string(30, '\0') + "done saved\n");
  WorkRecord r;
  ASSERT_EQ(kRecordRead, readWorkRecord(*config, record, &r, &err)) << err;
  EXPECT_FALSE(r.isDone(WorkStep::kPlaced));
  EXPECT_TRUE(r.isDone(WorkStep::kDescribed));
  EXPECT_TRUE(r.isDone(WorkStep::kSaved));
  EXPECT_EQ("F.ZIP", r.tic.file);
}

}  // namespace
}  // namespace movra
