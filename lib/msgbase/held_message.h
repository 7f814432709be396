// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// What both backends' message handles share: a message read whole into memory, and a new one
// held until its body is complete and then stored in one piece.
#ifndef MSGBASE_HELD_MESSAGE_H_
#define MSGBASE_HELD_MESSAGE_H_

#include <string>

#include "msgbase/api.h"

namespace msgbase {

class HeldMessage : public MsgHandle {
 public:
  // `number` 0 is a new message.
  HeldMessage(uint32_t number, int mode) : number_(number), mode_(mode) {}

  long read(XMSG* header, uint32_t offset, uint32_t textLength, std::string* text,
            std::string* control) override;
  int write(bool append, const XMSG* header, std::string_view text, uint32_t totalLength,
            std::string_view control) override;
  uint32_t textLength() override { return static_cast<uint32_t>(body_.size()); }
  uint32_t controlLength() override { return static_cast<uint32_t>(control_.size()); }
  int close() override { return pending_ ? storeHeld() : 0; }
  MsgStatus status() const override { return status_; }

 protected:
  // Stores the new message held in header_, control_ and body_ and sets number_; 0 on success.
  virtual int storeNew() = 0;
  // Rewrites the header of the existing message; 0 on success.
  virtual int rewriteHeader(const XMSG& header) = 0;

  // For the backends' destructors: a message still held is stored rather than lost when its
  // handle goes without close().
  void storeIfHeld() {
    if (pending_) storeHeld();
  }
  int fail(MsgStatus status) {
    status_ = status;
    return -1;
  }

  uint32_t number_;
  int mode_;
  XMSG header_;
  std::string control_;
  std::string body_;
  MsgStatus status_ = MsgStatus::kOk;

 private:
  int storeHeld() {
    pending_ = false;
    return storeNew();
  }

  bool pending_ = false;  // a new message not stored yet
  uint32_t total_ = 0;
};

}  // namespace msgbase

#endif  // MSGBASE_HELD_MESSAGE_H_
