// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "mail/torn_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "test_support.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;

// Only the empty messages changed between the record's writing and now are the record's run's:
// an older one and a whole one stay, whatever their times.
TEST(TornMessagesTest, OnlyTheInterruptedRunsEmptyMessagesGo) {
  movra_test::ScopedTempDir dir;
  movra_test::writeFile(dir.file("c.conf"), "address 2:5020/1\n");
  std::unique_ptr<corvane::Config> config;
  std::string err;
  ASSERT_EQ(corvane::ConfigStatus::kOk, corvane::readConfig(dir.file("c.conf"), &config, &err))
      << err;
  config->screenLogLevels = "";
  ASSERT_TRUE(corvane::openLog(dir.file("log"), "test", *config, &err)) << err;
  const auto now = fs::file_time_type::clock::now();
  movra_test::writeFile(dir.file("record"), "record");
  fs::last_write_time(dir.file("record"), now - hours(2));
  const struct {
    const char* name;
    fs::file_time_type changed;
  } messages[] = {{"2.msg", now - hours(3)},   // before the record: another's
                  {"3.msg", now - hours(1)},   // the run's
                  {"4.msg", now - hours(1)}};  // whole
  for (const auto& m : messages) {
    movra_test::writeFile(dir.file("area/" + std::string(m.name)),
                          m.name[0] == '4' ? std::string(200, 'x') : "");
    fs::last_write_time(dir.file("area/" + std::string(m.name)), m.changed);
  }
  CommandLine cl;
  std::string version = "Movra test";
  RunContext context{*config, cl, version};
  auto base =
      msgbase::MsgOpenArea(dir.file("area"), msgbase::MSGAREA_CRIFNEC, msgbase::MSGTYPE_SDM);
  ASSERT_NE(nullptr, base);
  removeTornMessages(context, *base, "ROBOT", dir.file("record"));
  corvane::closeLog();
  EXPECT_EQ((std::vector<std::string>{"2.msg", "4.msg"}), movra_test::entryNames(dir.file("area")));
  EXPECT_EQ(0, context.failures);
  EXPECT_EQ(
      std::vector<std::string>{"6 Removed the message 3 an interrupted run left empty in ROBOT"},
      movra_test::logLines(dir.file("log")));
}

}  // namespace
}  // namespace movra
