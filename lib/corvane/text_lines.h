// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Text from other systems (a description file out of an archive, the values of a TIC) on its way
// into files whose lines mean something: TIC files, files.bbs, messages. A line break or a NUL
// inside a value would start a line of the sender's choosing there ("Area OTHER", "Replaces *")
// or cut the text short, so such text is made lines, and values are kept on one line, first.
#ifndef CORVANE_TEXT_LINES_H_
#define CORVANE_TEXT_LINES_H_

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The lines of `text`, split at CR LF, a lone CR or a lone LF, NULs dropped; the text ends at a
// Ctrl-Z (the end of a DOS text file, after which some hold padding). No line for what follows
// the last line end; an empty line in between stays one.
std::vector<std::string> textLines(std::string_view text);

// Keeps `text` from `from` on one line, in place: CR and LF become blanks, NULs and Ctrl-Zs
// (which end the text for a reader) are dropped.
void keepOnOneLine(std::string& text, size_t from = 0);

}  // namespace corvane

#endif  // CORVANE_TEXT_LINES_H_
