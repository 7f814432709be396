// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/work_record.h"

#include <gtest/gtest.h>

#include "corvane/config_reader.h"
#include "test_support.h"

namespace movra {
namespace {

using movra_test::writeFile;

// A node of one link and one area in `dir`.
std::unique_ptr<corvane::Config> nodeConfig(const movra_test::ScopedTempDir& dir) {
  writeFile(dir.file("c.conf"),
            "address 2:5020/1\n"
            "inboundDir $configDir/in\n"
            "outbound $configDir/out\n"
            "busyDir $configDir/busy\n"
            "Link 2:5020/2\n"
            "Link 2:5020/3\n"
            "FileArea AREA $configDir/files 2:5020/2 2:5020/3\n");
  std::unique_ptr<corvane::Config> config;
  std::string err;
  if (corvane::readConfig(dir.file("c.conf"), &config, &err) != corvane::ConfigStatus::kOk) {
    ADD_FAILURE() << err;
    return nullptr;
  }
  return config;
}

// What a power loss leaves of a record: lines it cut short as NUL bytes, with the lines appended
// after them glued on. What follows the NULs counts; what they cut short does not.
TEST(WorkRecordTest, LinesAPowerLossCutShortAreIgnoredAndTheOnesAfterThemCount) {
  movra_test::ScopedTempDir dir;
  std::unique_ptr<corvane::Config> config = nodeConfig(dir);
  ASSERT_NE(nullptr, config);
  std::string err;
  writeFile(dir.file("in/F.ZIP"), "data");
  const std::string record = dir.file("busy.work/job-1-0");
  writeFile(record, "movra work 1\npid 1\nmode 1\narea AREA\nsource " + dir.file("in/F.ZIP") +
                        "\ndestination " + dir.file("files/F.ZIP") + "\nforward " +
                        dir.file("files/F.ZIP") + "\nT File F.ZIP\nT Area AREA\nbegin\n" +
                        std::string(12, '\0') + "done described\ndone plac" +
                        std::string(30, '\0') + "done saved\n");
  WorkRecord r;
  ASSERT_EQ(ReadWorkResult::kRead, readWorkRecord(*config, record, &r, &err)) << err;
  EXPECT_FALSE(r.isDone(WorkStep::kPlaced));
  EXPECT_TRUE(r.isDone(WorkStep::kDescribed));
  EXPECT_TRUE(r.isDone(WorkStep::kSaved));
  EXPECT_EQ("F.ZIP", r.tic.file);
}

// While a batch holds the links' busy files, the served lines and the "done forwarded" after
// them wait until the forwarding is durable: closing the record does not write them,
// writeServed does, also when the record was closed before.
TEST(WorkRecordTest, ServedLinesNotedLaterWaitForWriteServed) {
  movra_test::ScopedTempDir dir;
  std::unique_ptr<corvane::Config> config = nodeConfig(dir);
  ASSERT_NE(nullptr, config);
  WorkRecord made;
  made.mode = ForwardMode::kToss;
  made.area = "AREA";
  made.source = dir.file("in/F.ZIP");
  made.destination = made.forwardPath = dir.file("files/F.ZIP");
  made.tic.file = "F.ZIP";
  made.tic.area = "AREA";
  writeFile(made.source, "data");
  std::string err;
  std::unique_ptr<WorkJournal> journal = WorkJournal::create(*config, made, &err);
  ASSERT_NE(nullptr, journal) << err;
  ASSERT_TRUE(journal->chooseLinks(made.tic, {"2:5020/2", "2:5020/3"}));
  journal->close();  // as after placing: a batch holds many records
  journal->servedLater("2:5020/2");
  journal->servedLater("2:5020/3");
  journal->noteLater(WorkStep::kForwarded);
  const std::string path = journal->record().path;
  // Closed before the flow lines are durable: a power loss may keep what the record says now
  // and lose the flow lines, so it must not say the links are served yet.
  journal->close();
  WorkRecord r;
  ASSERT_EQ(ReadWorkResult::kRead, readWorkRecord(*config, path, &r, &err)) << err;
  EXPECT_TRUE(r.linksChosen);
  EXPECT_FALSE(r.links["2:5020/2"].served);
  EXPECT_FALSE(r.links["2:5020/3"].served);
  EXPECT_FALSE(r.isDone(WorkStep::kForwarded));

  ASSERT_TRUE(journal->writeServed());
  r = WorkRecord();
  ASSERT_EQ(ReadWorkResult::kRead, readWorkRecord(*config, path, &r, &err)) << err;
  EXPECT_TRUE(r.links["2:5020/2"].served);
  EXPECT_TRUE(r.links["2:5020/3"].served);
  EXPECT_TRUE(r.isDone(WorkStep::kForwarded));
}

}  // namespace
}  // namespace movra
