// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/resend.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "message_node.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using movra_test::writeFile;

class ResendTest : public movra_test::MessageNodeTest {
 protected:
  // The link 2:5020/2 is subscribed to MINE and RMINE (restricted), not to PUBLIC or RESTRICTED.
  void SetUp() override {
    load(
        "Link 2:5020/3\n"
        "outbound $configDir/out\n"
        "ticOutDir $configDir/ticout\n"
        "passFileAreaDir $configDir/pass\n"
        "FileArea MINE $configDir/files/mine 2:5020/2\n"
        "FileArea PUBLIC $configDir/files/pub 2:5020/3\n"
        "FileArea RESTRICTED $configDir/files/restr -restricted 2:5020/3\n"
        "FileArea RMINE $configDir/files/rmine -restricted 2:5020/2\n"
        "FileArea COPIED $configDir/files/copied -forwardCopy 2:5020/2\n");
    fs::create_directory(dir_.file("out"));
    for (const char* area : {"mine", "pub", "restr", "rmine", "copied"}) {
      writeFile(dir_.file(std::string("files/") + area + "/F.ZIP"), "data");
    }
    request_.origAddr = link().address;
    commandLine_.quiet = true;  // the send operation's console lines
  }
  corvane::Link& link() { return config_->links[0]; }

  // The TIC files written for links.
  size_t ticCount() {
    std::error_code ec;
    size_t n = 0;
    for (fs::directory_iterator it(dir_.file("ticout"), ec), end; !ec && it != end;
         it.increment(ec)) {
      ++n;
    }
    return n;
  }

  corvane::Message request_;
};

TEST_F(ResendTest, Replies) {
  struct Case {
    std::string text;  // after "%resend"
    std::string reply;
    std::string log;  // the last log line, when the reply is logged
    bool sent;
  } cases[] = {
      {" F.ZIP MINE", "Send F.ZIP from MINE for 2:5020/2\r", "", true},
      {" \t F.ZIP  \t", "Error: filearea \t not found!\r",
       "8 FileFix %Resend: Filearea \t not found", false},
      {"\tF.ZIP    mine", "Send F.ZIP from mine for 2:5020/2\r", "", true},
      // Not subscribed: sent all the same, unless the area is restricted.
      {" F.ZIP PUBLIC", "Send F.ZIP from PUBLIC for 2:5020/2\r", "", true},
      {" F.ZIP RESTRICTED", "Error: You don't have access for filearea RESTRICTED!\r",
       "8 FileFix %Resend: Link don't have access for filearea RESTRICTED", false},
      {" F.ZIP RMINE", "Send F.ZIP from RMINE for 2:5020/2\r", "", true},
      // The whole rest of the line is the area's name.
      {" F.ZIP MINE please", "Error: filearea MINE please not found!\r",
       "8 FileFix %Resend: Filearea MINE please not found", false},
      {" F.ZIP NOSUCH", "Error: filearea NOSUCH not found!\r",
       "8 FileFix %Resend: Filearea NOSUCH not found", false},
      {" NOPE.ZIP MINE", "Error: File NOPE.ZIP not found!\r",
       "8 FileFix %Resend: File NOPE.ZIP not found", false},
      // Only files of the area itself: no path reaches out of its directory.
      {" ../../c.conf MINE", "Error: File ../../c.conf not found!\r",
       "8 FileFix %Resend: File ../../c.conf not found", false},
      {" ../pub/F.ZIP MINE", "Error: File ../pub/F.ZIP not found!\r",
       "8 FileFix %Resend: File ../pub/F.ZIP not found", false},
      {" .. MINE", "Error: File .. not found!\r", "8 FileFix %Resend: File .. not found", false},
      // The copy for sending cannot be made: passFileAreaDir does not exist.
      {" F.ZIP COPIED", "Error: Filearea COPIED not found!\r",
       "8 FileFix %Resend: Filearea COPIED not found", false},
      {" %s%n MINE", "Error: File %s%n not found!\r", "8 FileFix %Resend: File %s%n not found",
       false},
  };
  size_t tics = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.reply, resendFile(*robot_, link(), request_, c.text));
    if (c.sent) ++tics;
    EXPECT_EQ(tics, ticCount());
    if (!c.log.empty()) {
      EXPECT_EQ(c.log, logLines().back());
    }
  }
}

TEST_F(ResendTest, FormatErrors) {
  for (const char* text : {"", " ", " \t ", " F.ZIP", " F.ZIP ", " F.ZIP    ", "\tF.ZIP\t"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ("Error in line! Format: %Resend <file> <filearea>\r",
              resendFile(*robot_, link(), request_, text));
  }
  EXPECT_EQ(0u, ticCount());
}

TEST_F(ResendTest, AccessFollowsTheRequestsSender) {
  // The restricted rule looks at who sent the request, the file goes to the link.
  request_.origAddr = config_->links[1].address;
  EXPECT_EQ("Send F.ZIP from RESTRICTED for 2:5020/2\r",
            resendFile(*robot_, link(), request_, " F.ZIP RESTRICTED"));
  request_.origAddr = link().address;
  EXPECT_EQ("Error: You don't have access for filearea RESTRICTED!\r",
            resendFile(*robot_, link(), request_, " F.ZIP RESTRICTED"));
}

TEST_F(ResendTest, ASendThatQueuedNothingSaysSo) {
  writeFile(dir_.file("blocker"), "");
  config_->ticOutDir = dir_.file("blocker") + "/ticout/";
  EXPECT_EQ("Error: File F.ZIP could not be sent!\r",
            resendFile(*robot_, link(), request_, " F.ZIP MINE"));
  EXPECT_EQ("8 FileFix %Resend: File F.ZIP could not be sent", logLines().back());
  // Its work record stays for a later run, and counts as work left undone.
  EXPECT_EQ(1u, delivery_->unfinishedWork.size());
}

TEST_F(ResendTest, UnknownLinkGetsNoReply) {
  corvane::Link stranger;
  corvane::string2addr("2:5020/99", &stranger.address);
  request_.origAddr = stranger.address;
  EXPECT_EQ("", resendFile(*robot_, stranger, request_, " F.ZIP PUBLIC"));
  EXPECT_EQ(0u, ticCount());
}

}  // namespace
}  // namespace movra
