// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/robot_record.h"

#include <gtest/gtest.h>

#include "corvane/config_reader.h"
#include "test_support.h"

namespace movra {
namespace {

// A reply is kept in the record as one escaped word: every byte value, blanks, line ends and
// the escape character itself among them, must read back as it was written; and so must a
// record of replies that takes the file several writes.
TEST(RobotRecordTest, RepliesOfEveryByteValueReadBackUnchanged) {
  movra_test::ScopedTempDir dir;
  movra_test::writeFile(dir.file("c.conf"),
                        "address 2:5020/1\n"
                        "inboundDir $configDir/in\n"
                        "outbound $configDir/out\n"
                        "busyDir $configDir/busy\n");
  std::unique_ptr<corvane::Config> config;
  std::string err;
  ASSERT_EQ(corvane::ConfigStatus::kOk, corvane::readConfig(dir.file("c.conf"), &config, &err))
      << err;
  std::string text;
  for (int c = 1; c < 256; ++c) text += static_cast<char>(c);
  text += "%41 %\r\n";
  RobotRecord written;
  written.basePath = dir.file("robot area");
  written.firstNumber = 7;
  auto reply = std::make_unique<corvane::Message>();
  reply->fromName = "FileFix";
  reply->toName = "Ivan %20 Link";
  reply->subject = "";
  reply->dateText = "03 Jan 27  01:00:00";
  reply->text = text;
  reply->textLength = static_cast<int>(text.size());
  written.replies.push_back(std::move(reply));
  std::vector<std::string> bigTexts;
  for (char first : {'a', 'b', 'c'}) {
    bigTexts.push_back(std::string(1, first) + std::string(700 * 1024, 'x') + text);
    auto big = std::make_unique<corvane::Message>();
    big->fromName = "FileFix";
    big->toName = "Link";
    big->text = bigTexts.back();
    big->textLength = static_cast<int>(big->text.size());
    written.replies.push_back(std::move(big));
  }
  ASSERT_TRUE(writeRobotRecord(*config, written, &err)) << err;

  RobotRecord read;
  ASSERT_EQ(ReadRobotRecordResult::kRobotRecordRead, readRobotRecord(written.path, &read, &err))
      << err;
  EXPECT_EQ(written.basePath, read.basePath);
  ASSERT_EQ(4u, read.replies.size());
  EXPECT_EQ(text, read.replies[0]->text);
  EXPECT_EQ("Ivan %20 Link", read.replies[0]->toName);
  EXPECT_EQ("", read.replies[0]->subject);
  for (size_t i = 0; i < bigTexts.size(); ++i) EXPECT_EQ(bigTexts[i], read.replies[i + 1]->text);
}

}  // namespace
}  // namespace movra
