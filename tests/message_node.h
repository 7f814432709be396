// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A configuration with message areas in a temporary directory, for the tests of what the
// program writes into message bases.
#ifndef MOVRA_TESTS_MESSAGE_NODE_H_
#define MOVRA_TESTS_MESSAGE_NODE_H_

#include <gtest/gtest.h>

#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "corvane/paths.h"
#include "deliver/delivery.h"
#include "filefix/robot.h"
#include "msgbase/api.h"
#include "msgbase/control.h"
#include "run/context.h"
#include "test_support.h"

namespace movra_test {

struct StoredMessage {
  msgbase::XMSG header;
  std::string control;
  std::string body;
};

class MessageNodeTest : public ::testing::Test {
 protected:
  // `lines` are added to a configuration with our addresses 2:5020/1 and 2:5020/1.5, and a
  // link 2:5020/2.
  void load(const std::string& lines) {
    writeFile(dir_.file("c.conf"),
              "address 2:5020/1 2:5020/1.5\nsysopName \"Jane Sysop\"\noriginLine \"Test Node\"\n"
              "Link 2:5020/2\n  name \"Ivan Link\"\n" +
                  lines);
    std::string err;
    ASSERT_EQ(corvane::ConfigStatus::kOk, corvane::readConfig(dir_.file("c.conf"), &config_, &err))
        << err;
    config_->screenLogLevels = "";
    config_->busyDir = dir_.file("busy.mvr") + corvane::kPathSeparator;  // as start-up makes it
    corvane::openLog(dir_.file("log"), "test", *config_, &err);
    msgbase::MsgOpenApi({0, 2});
    context_ = std::make_unique<movra::RunContext>(*config_, commandLine_, version_);
    delivery_ = std::make_unique<movra::Delivery>(movra::Delivery{*context_});
    robot_ = std::make_unique<movra::Robot>(movra::Robot{*delivery_});
  }
  void TearDown() override { corvane::closeLog(); }

  // Reads the area from the first message to the last. An area that cannot be opened gives an
  // empty list, and a message that cannot be opened is skipped, so an index here need not be the
  // message number less one.
  std::vector<StoredMessage> messages(const std::string& base, int type) {
    std::vector<StoredMessage> found;
    auto area = msgbase::MsgOpenArea(dir_.file(base), msgbase::MSGAREA_NORMAL, type);
    if (!area) return found;
    for (uint32_t n = 1; n <= area->numMsg(); ++n) {
      auto msg = area->openMsg(msgbase::MOPEN_READ, n);
      if (!msg) continue;
      StoredMessage m;
      msg->read(&m.header, 0, msg->textLength(), &m.body, &m.control);
      found.push_back(m);
    }
    return found;
  }

  std::vector<std::string> logLines() {
    corvane::flushLog();
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments.
    return movra_test::logLines(dir_.file("log"));
  }

  ScopedTempDir dir_;
  std::unique_ptr<corvane::Config> config_;
  movra::CommandLine commandLine_;
  std::string version_ = "Movra 1.0.0-stable/lnx";
  std::unique_ptr<movra::RunContext> context_;
  std::unique_ptr<movra::Delivery> delivery_;
  std::unique_ptr<movra::Robot> robot_;  // without a batch: edits and replies are made at once
};

}  // namespace movra_test

#endif  // MOVRA_TESTS_MESSAGE_NODE_H_
