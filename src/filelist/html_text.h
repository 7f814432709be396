// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Text put into an HTML page, so that whatever it holds shows as text.
#ifndef MOVRA_FILELIST_HTML_TEXT_H_
#define MOVRA_FILELIST_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace movra {

// Appends UTF-8 `text` to `out` with the characters that mean markup (& < > " ') written as
// references, and the control characters a page may not hold (all but tab and line feed) as
// U+FFFD: fit for an element's content and for a quoted attribute value.
void appendHtmlText(std::string& out, std::string_view text);

std::string htmlText(std::string_view text);

}  // namespace movra

#endif  // MOVRA_FILELIST_HTML_TEXT_H_
