/*
 * Checks how one line of a robot request is classified and what is left of the line afterwards,
 * since classifyLine edits the string it is given. A table pairs each input with the expected kind
 * and remaining text, and a last check covers the reply for a line in error.
 */
#include "filefix/request.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

// Words after an area name are cut off ("AREA1 and more words" leaves "AREA1"), while a % line
// stays whole. The 300-character line is an error and comes back with 255 characters.
TEST(RequestTest, ClassifyLine) {
  struct Case {
    std::string line;
    int kind;
    std::string after;  // the line as classifyLine leaves it
  } cases[] = {
      {"", kCommandNone, ""},
      {" %list", kCommandNone, ""},
      {"\t+AREA", kCommandNone, ""},
      {"\x01PID: x", kCommandNone, "\x01PID:"},
      {"* Origin: somewhere (1:2/3)", kCommandNone, "* Origin: somewhere (1:2/3)"},
      {"* ORIGIN:x", kCommandNone, "* ORIGIN:x"},
      {"%list", kCommandList, "%list"},
      {"%LIST", kCommandList, "%LIST"},
      {"%list ", kCommandError, "%list "},
      {"% list", kCommandError, "% list"},
      {"%help", kCommandHelp, "%help"},
      {"%avail", kCommandAvail, "%avail"},
      {"%unlinked", kCommandUnlinked, "%unlinked"},
      {"%linked", kCommandLinked, "%linked"},
      {"%Query", kCommandLinked, "%Query"},
      {"%pause", kCommandPause, "%pause"},
      {"%resume", kCommandResume, "%resume"},
      {"%info", kCommandInfo, "%info"},
      {"%resend", kCommandError, "%resend"},
      {"%resendX Y", kCommandResend, "%resendX Y"},
      {"%", kCommandError, "%"},
      {"%foo bar", kCommandError, "%foo bar"},
      {"+", kCommandError, "+"},
      {"+AREA", kCommandAdd, "+AREA"},
      {"AREA1 and more words", kCommandAdd, "AREA1"},
      {"-AREA", kCommandRemove, "-AREA"},
      {"---", kCommandRemove, "---"},
      {"\xe0\xe1", kCommandAdd, "\xe0\xe1"},
      {std::string(300, 'x'), kCommandError, std::string(255, 'x')},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    EXPECT_EQ(c.kind, classifyLine(line));
    EXPECT_EQ(c.after, line);
  }
  EXPECT_EQ("%foo bar Error line\r", errorLine("%foo bar"));
}

}  // namespace
}  // namespace movra
