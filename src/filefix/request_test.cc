// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/request.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

// Runs classifyLine over a table of single lines and checks both results, the kind it returns and
// the line it leaves behind, since later steps work with the changed line. The cases keep to the
// edges: blanks before or after a command, case, a missing argument, kludge and origin lines,
// bytes above 0x7F, and a line beyond the 255 bytes allowed.
TEST(RequestTest, ClassifyLine) {
  // The pairs show where a rule turns: "%list" is a command but "%list " an error; "%resend" alone
  // is an error but "%resendX Y" is not; "+" is an error but "---" a removal.
  struct Case {
    std::string line;
    CommandKind kind;
    std::string after;  // the line as classifyLine leaves it
  } cases[] = {
      {"", CommandKind::kCommandNone, ""},
      {" %list", CommandKind::kCommandNone, ""},
      {"\t+AREA", CommandKind::kCommandNone, ""},
      {"\x01PID: x", CommandKind::kCommandNone, "\x01PID:"},
      {"* Origin: somewhere (1:2/3)", CommandKind::kCommandNone, "* Origin: somewhere (1:2/3)"},
      {"* ORIGIN:x", CommandKind::kCommandNone, "* ORIGIN:x"},
      {"%list", CommandKind::kCommandList, "%list"},
      {"%LIST", CommandKind::kCommandList, "%LIST"},
      {"%list ", CommandKind::kCommandError, "%list "},
      {"% list", CommandKind::kCommandError, "% list"},
      {"%help", CommandKind::kCommandHelp, "%help"},
      {"%avail", CommandKind::kCommandAvail, "%avail"},
      {"%unlinked", CommandKind::kCommandUnlinked, "%unlinked"},
      {"%linked", CommandKind::kCommandLinked, "%linked"},
      {"%Query", CommandKind::kCommandLinked, "%Query"},
      {"%pause", CommandKind::kCommandPause, "%pause"},
      {"%resume", CommandKind::kCommandResume, "%resume"},
      {"%info", CommandKind::kCommandInfo, "%info"},
      {"%resend", CommandKind::kCommandError, "%resend"},
      {"%resendX Y", CommandKind::kCommandResend, "%resendX Y"},
      {"%", CommandKind::kCommandError, "%"},
      {"%foo bar", CommandKind::kCommandError, "%foo bar"},
      {"+", CommandKind::kCommandError, "+"},
      {"+AREA", CommandKind::kCommandAdd, "+AREA"},
      {"AREA1 and more words", CommandKind::kCommandAdd, "AREA1"},
      {"-AREA", CommandKind::kCommandRemove, "-AREA"},
      {"---", CommandKind::kCommandRemove, "---"},
      {"\xe0\xe1", CommandKind::kCommandAdd, "\xe0\xe1"},
      {std::string(300, 'x'), CommandKind::kCommandError, std::string(255, 'x')},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.line);
    // classifyLine changes its argument, so it gets a copy.
    std::string line = c.line;
    EXPECT_EQ(c.kind, classifyLine(line));
    EXPECT_EQ(c.after, line);
  }
  EXPECT_EQ("%foo bar Error line\r", errorLine("%foo bar"));
}

}  // namespace
}  // namespace movra
