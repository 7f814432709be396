// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Line ends of the text files movra writes for peers and sysops (flow files, files.bbs, the
// announcement lists, file lists, dirlists, the log). A new file gets the platform's, CR LF on
// Windows, where mailers and BBS software expect it, and LF elsewhere; a file written again keeps
// the one it has. Readers take either. TIC files and messages keep their formats' own.
#ifndef CORVANE_LINE_END_H_
#define CORVANE_LINE_END_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/file_io.h"

namespace corvane {

// Defined by the platform's line_end-<platform>.cc.
extern const std::string_view kPlatformLineEnd;

// The line end of the line of the open `file` that ends at `end`: CR LF or LF; the platform's
// when `end` is 0 or the byte before it is no line feed.
std::string_view lineEndBefore(msgbase::RandomFile& file, int64_t end);

// The line end of the last whole line of the file at `path`; the platform's for a file that is
// missing, holds no whole line or cannot be read.
std::string_view lineEndOf(const std::string& path);

// `text`, whose lines end with LF, with `lineEnd` at the end of each line instead.
std::string withLineEnd(std::string_view text, std::string_view lineEnd);

}  // namespace corvane

#endif  // CORVANE_LINE_END_H_
