// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/held_message.h"

namespace msgbase {

// Serves reads from the copy in memory and gathers a new message piece by piece. The first write
// must be a non-append one with the header; appends follow until body_ reaches the announced
// total, when storeHeld() passes the whole to storeNew().
long HeldMessage::read(XMSG* header, uint32_t offset, uint32_t textLength, std::string* text,
                       std::string* control) {
  if (number_ == 0) return fail(MsgStatus::kBadCall);
  if (header) *header = header_;
  if (control) *control = control_;
  if (!text) return 0;
  if (offset >= body_.size()) {
    text->clear();
    return 0;
  }
  *text = body_.substr(offset, textLength);
  return static_cast<long>(text->size());
}

int HeldMessage::write(bool append, const XMSG* header, std::string_view text, uint32_t totalLength,
                       std::string_view control) {
  if (number_ != 0) {  // an existing message: the header alone
    if (mode_ != MOPEN_RW || !header || !text.empty()) return fail(MsgStatus::kBadCall);
    if (rewriteHeader(*header) != 0) return -1;
    // Copied only once the rewrite succeeded, so a failed one leaves read() giving the old header.
    header_ = *header;
    return 0;
  }
  if (!append) {
    if (!header) return fail(MsgStatus::kBadCall);
    header_ = *header;
    control_ = std::string(control.substr(0, control.find('\0')));
    body_.clear();
    total_ = totalLength;
    pending_ = true;
  } else if (!pending_) {
    return fail(MsgStatus::kBadCall);
  }
  body_.append(text.substr(0, text.find('\0')));
  // With a total of 10, pieces of 6 and 4 bytes are stored on the second.
  return body_.size() >= total_ ? storeHeld() : 0;
}

}  // namespace msgbase
