// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/control.h"

namespace msgbase {

// Moves kludge items between their two forms: CopyToControlBuf peels lines off the front of a text
// and packs them, and CvtCtrlToKludge turns packed items back into lines by way of controlItems.
// For example, "\x01A: 1\r\n\x01B: 2\rHi" packs to "\x01A: 1\x01B: 2" and leaves "Hi" as the body.
// The body and the split items are views, so the buffer they were taken from must outlive them.
std::string CopyToControlBuf(std::string_view text, std::string_view* body) {
  std::string control;
  size_t pos = 0;
  while (pos < text.size() && text[pos] == '\x01') {
    size_t end = text.find('\r', pos);
    size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view item = text.substr(pos + 1, stop - pos - 1);
    // A line feed after the CR belongs to the line end some writers use.
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (next < text.size() && text[next] == '\n') ++next;
    while (!item.empty() && item.back() == '\n') item.remove_suffix(1);
    // An item holding a NUL is dropped whole, since controlItems stops at the first NUL and would
    // lose every item after it.
    if (!item.empty() && item.find('\0') == std::string_view::npos) {
      control.push_back('\x01');
      control.append(item);
    }
    pos = next;
  }
  *body = text.substr(pos);
  return control;
}

std::vector<std::string_view> controlItems(std::string_view control) {
  control = control.substr(0, control.find('\0'));
  std::vector<std::string_view> items;
  size_t pos = 0;
  while (pos < control.size()) {
    size_t next = control.find('\x01', pos);
    if (next == std::string_view::npos) next = control.size();
    std::string_view item = control.substr(pos, next - pos);
    // The leading \x01 yields an empty piece before the first item, as do two in a row.
    if (!item.empty()) items.push_back(item);
    pos = next + 1;
  }
  return items;
}

std::string CvtCtrlToKludge(std::string_view control) {
  std::string lines;
  for (std::string_view item : controlItems(control)) {
    lines.push_back('\x01');
    lines.append(item);
    lines.push_back('\r');
  }
  return lines;
}

}  // namespace msgbase
