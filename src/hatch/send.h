// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Sending one file of an area to one link, with a TIC file.
#ifndef MOVRA_HATCH_SEND_H_
#define MOVRA_HATCH_SEND_H_

#include <string>

#include "deliver/delivery.h"

namespace movra {

enum class SendResult {
  kSent = 0,
  kSendNoArea = 2,  // area not found, or the copy for sending cannot be made
  kSendNoFile = 3,  // file not found in the area
  kSendNoLink = 4,
  kSendFailed = 5,  // the TIC file, the flow file or the filebox could not be written (logged)
};

// Forwards the file to the link (a busy link's TIC file waits in busyDir, which counts as sent).
// A SendResult; a failed forwarding also counts as a failure of the run.
SendResult sendToLink(Delivery& delivery, const std::string& fileName, const std::string& areaName,
                      const std::string& addressText);

// The "send" command.
void sendCommand(Delivery& delivery);

}  // namespace movra

#endif  // MOVRA_HATCH_SEND_H_
