// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Kludge lines and control information. A message text may begin with kludge lines
// ("\x01KEYWORD: value\r"); the control information holds the same items packed as
// "\x01item\x01item" (no line ends, no NUL inside).
#ifndef MSGBASE_CONTROL_H_
#define MSGBASE_CONTROL_H_

#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

// Takes the run of kludge lines off the front of `text` and returns them as control
// information; `body` is set to the rest of the text. Kludge lines further down (PATH, Via) stay
// in the body.
std::string CopyToControlBuf(std::string_view text, std::string_view* body);

// The control information as kludge lines, each "\x01item\r". Stops at a NUL; empty items are
// dropped.
std::string CvtCtrlToKludge(std::string_view control);

// The items of control information, without their leading \x01.
std::vector<std::string_view> controlItems(std::string_view control);

}  // namespace msgbase

#endif  // MSGBASE_CONTROL_H_
