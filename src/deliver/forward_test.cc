// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/forward.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "corvane/config_lookup.h"
#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "deliver/work_record.h"
#include "test_support.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using movra_test::readFile;

class ForwardTest : public ::testing::Test {
 protected:
  // Links A 2:5020/2 (sends us the file), B 2:5020/3, C 2:5020/4; the area lists `links`.
  void load(const std::string& areaLinks, const std::string& extra = "") {
    movra_test::writeFile(dir_.file("c.conf"),
                          "address 2:5020/1\n"
                          "outbound $configDir/out\n"
                          "ticOutDir $configDir/tic\n"
                          "busyDir $configDir/busy\n"
                          "Link 2:5020/2\n  ticPassword pa\n"
                          "Link 2:5020/3\n  ticPassword pb\n"
                          "Link 2:5020/4\n  ticPassword pc\n" +
                              extra + "FileArea AREA $configDir/files " + areaLinks + "\n");
    std::string err;
    ASSERT_EQ(corvane::ConfigStatus::kOk, corvane::readConfig(dir_.file("c.conf"), &config_, &err))
        << err;
    config_->screenLogLevels = "";
    corvane::openLog(dir_.file("log"), "test", *config_, &err);
    movra_test::writeFile(dir_.file("files/F.ZIP"), "data");
    fs::create_directory(dir_.file("out"));
  }
  void TearDown() override { corvane::closeLog(); }

  TicRecord received() {
    TicRecord tic;
    tic.file = "F.ZIP";
    tic.area = "AREA";
    tic.from = addr("2:5020/2");
    tic.to = addr("2:5020/1");
    tic.origin = addr("2:222/2");
    tic.seenby = {addr("2:222/2"), addr("2:5020/2")};
    tic.path = {"2:222/2 1 x"};
    return tic;
  }

  void forward(ForwardMode mode, TicRecord& tic) {
    CommandLine cl;
    std::string version = "Movra test";
    RunContext context{*config_, cl, version};
    Delivery delivery{context};
    WorkRecord record;
    record.mode = mode;
    record.area = "AREA";
    std::string err;
    std::unique_ptr<WorkJournal> journal = WorkJournal::create(*config_, record, &err);
    ASSERT_TRUE(journal) << err;
    ASSERT_TRUE(
        chooseForwarding(delivery, mode, *corvane::getFileArea(*config_, "AREA"), tic, *journal));
    forwardChosen(delivery, *journal, dir_.file("files/F.ZIP"), false);
    tic = journal->record().forwarded;
    journal->close();
    onDisk_ = readFile(journal->record().path);
    journal->remove();
  }

  // The TIC files written for links, read back.
  std::vector<TicRecord> written() {
    std::vector<TicRecord> tics;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_.file("tic"), ec)) {
      TicRecord t;
      readTic(*config_, e.path().string(), &t);
      tics.push_back(t);
    }
    return tics;
  }

  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    corvane::flushLog();
    for (const auto& l : movra_test::splitLines(readFile(dir_.file("log")))) {
      if (!l.empty() && l[0] != '-') lines.push_back(l.substr(0, 2) + l.substr(22));
    }
    return lines;
  }

  static corvane::Addr addr(const char* text) {
    corvane::Addr a;
    corvane::string2addr(text, &a);
    return a;
  }
  static std::vector<std::string> texts(const std::vector<corvane::Addr>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(corvane::aka2str(a));
    return out;
  }

  movra_test::ScopedTempDir dir_;
  std::unique_ptr<corvane::Config> config_;
  std::string onDisk_;  // the record of the last forward() as a later run would read it
};

TEST_F(ForwardTest, SenderAndOneOtherSubscriber) {
  load("2:5020/2 2:5020/3");
  TicRecord tic = received();
  forward(ForwardMode::kToss, tic);
  EXPECT_EQ(2u, tic.path.size());
  EXPECT_EQ(0u, tic.path[1].find("2:5020/1 "));
  EXPECT_EQ((std::vector<std::string>{"2:222/2", "2:5020/2", "2:5020/3"}), texts(tic.seenby));
  auto tics = written();
  ASSERT_EQ(1u, tics.size());
  EXPECT_EQ("2:5020/1", corvane::aka2str(tics[0].from));
  EXPECT_EQ("2:5020/3", corvane::aka2str(tics[0].to));
  EXPECT_EQ("pb", tics[0].password);
  EXPECT_TRUE(fs::exists(dir_.file("out/139c0003.flo")));
  EXPECT_FALSE(fs::exists(dir_.file("out/139c0002.flo")));
}

TEST_F(ForwardTest, OnlyTheSenderSubscribed) {
  load("2:5020/2");
  TicRecord tic = received();
  forward(ForwardMode::kToss, tic);
  EXPECT_EQ(1u, tic.path.size());
  EXPECT_TRUE(written().empty());
}

TEST_F(ForwardTest, HatchServesTheOneSubscriber) {
  load("2:5020/3");
  TicRecord tic;
  tic.file = "F.ZIP";
  tic.area = "AREA";
  tic.from = tic.origin = addr("2:5020/1");
  forward(ForwardMode::kHatch, tic);
  EXPECT_EQ(1u, tic.path.size());
  EXPECT_EQ((std::vector<std::string>{"2:5020/3"}), texts(tic.seenby));
  EXPECT_EQ(1u, written().size());
}

// Outside the toss's batch nothing makes the flow line durable before the record is written
// on: a record that said "served" could outlive the flow line in a power loss, and the run
// taking it up would serve the link never again. It looks in the outbound instead.
TEST_F(ForwardTest, ARecordNeverSaysServedBeforeTheFlowLineIsDurable) {
  load("2:5020/3 2:5020/4");
  TicRecord tic;
  tic.file = "F.ZIP";
  tic.area = "AREA";
  tic.from = tic.origin = addr("2:5020/1");
  forward(ForwardMode::kHatch, tic);
  EXPECT_EQ(2u, written().size());
  EXPECT_NE(std::string::npos, onDisk_.find("\nL 2:5020/4 ")) << onDisk_;  // the links chosen
  EXPECT_EQ(std::string::npos, onDisk_.find("\nS ")) << onDisk_;
  EXPECT_EQ(std::string::npos, onDisk_.find("done forwarded")) << onDisk_;
}

TEST_F(ForwardTest, SeenByPausedAndOrigin) {
  load("2:5020/2 2:5020/3 2:5020/4 2:222/2", "Link 2:222/2\n");
  config_->links[2].pauseFlags = corvane::kFileEchoPause;  // C
  TicRecord tic = received();
  tic.seenby.push_back(addr("2:5020/3"));  // B has seen it already
  forward(ForwardMode::kToss, tic);
  // C is listed although paused; the origin and B are not added again.
  EXPECT_EQ((std::vector<std::string>{"2:222/2", "2:5020/2", "2:5020/3", "2:5020/4"}),
            texts(tic.seenby));
  EXPECT_TRUE(written().empty());
  EXPECT_EQ(
      (std::vector<std::string>{"7 File F.ZIP already seenby 2:5020/3", "7 Link 2:5020/4 paused"}),
      logLines());
}

TEST_F(ForwardTest, EveryLinkGetsItsOwnFromToAndPassword) {
  load("2:5020/3 2:5020/4 2:5020/2");
  TicRecord tic = received();
  forward(ForwardMode::kToss, tic);
  auto tics = written();
  ASSERT_EQ(2u, tics.size());
  std::set<std::string> to, passwords;
  for (const TicRecord& t : tics) {
    to.insert(corvane::aka2str(t.to));
    passwords.insert(t.password);
    EXPECT_EQ(tic.path, t.path);
    EXPECT_EQ(texts(tic.seenby), texts(t.seenby));
  }
  EXPECT_EQ((std::set<std::string>{"2:5020/3", "2:5020/4"}), to);
  EXPECT_EQ((std::set<std::string>{"pb", "pc"}), passwords);
}

TEST_F(ForwardTest, ExportAndImportRights) {
  load("2:5020/2 2:5020/3 -noExport 2:5020/4",
       "FileArea LEVELS $configDir/files -readLevel 5 -writeLevel 7 -ignorePause 2:5020/4\n");
  corvane::FileArea& area = *corvane::getFileArea(*config_, "AREA");
  corvane::FileArea& levels = *corvane::getFileArea(*config_, "LEVELS");
  corvane::Link& a = config_->links[0];
  corvane::Link& b = config_->links[1];
  corvane::Link& c = config_->links[2];
  EXPECT_EQ(ExportResult::kOk, checkExport(area, a));
  EXPECT_EQ(ExportResult::kDenied, checkExport(area, b));
  EXPECT_EQ(ExportResult::kNotSubscribed, checkExport(levels, a));
  EXPECT_EQ(ExportResult::kLevel, checkExport(levels, c));
  c.level = 5;
  EXPECT_EQ(ExportResult::kOk, checkExport(levels, c));
  c.pauseFlags = corvane::kFileEchoPause;
  EXPECT_EQ(ExportResult::kOk, checkExport(levels, c));  // the area ignores pauses
  EXPECT_EQ(ExportResult::kPaused, checkExport(area, c));

  EXPECT_EQ(ExportResult::kOk, checkImport(*config_, area, addr("2:5020/1")));  // our own address
  EXPECT_EQ(ExportResult::kOk, checkImport(*config_, area, addr("2:5020/2")));
  EXPECT_EQ(ExportResult::kNotSubscribed, checkImport(*config_, area, addr("2:5020/9")));
  EXPECT_EQ(ExportResult::kLevel, checkImport(*config_, levels, addr("2:5020/4")));
  // The subscription's own right decides; the link's default only made it.
  a.importDefault = 0;
  EXPECT_EQ(ExportResult::kOk, checkImport(*config_, area, addr("2:5020/2")));
  area.subscribers[0].setCanImport(0);
  EXPECT_EQ(ExportResult::kDenied, checkImport(*config_, area, addr("2:5020/2")));
}

TEST_F(ForwardTest, PathLineFormat) {
  std::string line = makePathLine(addr("2:5020/1"), "Movra x");
  EXPECT_TRUE(
      std::regex_match(line, std::regex("2:5020/1 [0-9]+ [A-Z][a-z]{2} [A-Z][a-z]{2} [0-3][0-9] "
                                        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4} UTC Movra x")))
      << line;
  EXPECT_TRUE(addrNotInList({}, addr("2:5020/1")));
  EXPECT_FALSE(addrNotInList({addr("2:5020/1@fidonet")}, addr("2:5020/1")));
}

}  // namespace
}  // namespace movra
