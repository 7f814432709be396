// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/resend.h"

#include "corvane/config_lookup.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "hatch/send.h"

namespace movra {
namespace {

using corvane::w_log;

// Answers one resend line: it splits the text into a file name and an area name, checks that the
// area exists and that the requester may use it, then hands the file to sendToLink and turns the
// result into reply text. A refusal on the way returns before sendToLink is called. Access is
// judged by the request's origin address, while the file goes to the link's address.
const char kFormatError[] = "Error in line! Format: %Resend <file> <filearea>\r";

bool isSubscriber(const corvane::FileArea& area, const corvane::Addr& address) {
  for (const corvane::Subscriber& s : area.subscribers) {
    if (corvane::addrComp(s.link()->address, address) == 0) return true;
  }
  return false;
}

}  // namespace

std::string resendFile(Robot& robot, corvane::Link& link, const corvane::Message& request,
                       const std::string& text) {
  RunContext& context = robot.delivery.context;
  std::string_view rest = corvane::stripLeadingChars(text, " \t");
  // The file name ends at the first blank or tab. In " F.ZIP" there is neither, so no area was
  // given and the format error goes back.
  size_t end = rest.find_first_of(" \t");
  if (rest.empty() || end == std::string_view::npos) return kFormatError;
  const std::string fileName(rest.substr(0, end));
  // Only blanks are stripped here: " \t F.ZIP  \t" leaves a tab as the area name, which is then
  // looked up and not found.
  const std::string areaName(corvane::stripLeadingChars(rest.substr(end + 1), " "));
  if (areaName.empty()) return kFormatError;

  std::string reply;
  const corvane::FileArea* area = corvane::getFileArea(context.config, areaName);
  if (!area) {
    corvane::xscatprintf(&reply, "Error: filearea %s not found!\r", areaName.c_str());
    w_log('8', "FileFix %%Resend: Filearea %s not found", areaName.c_str());
    return reply;
  }
  if (area->restricted && !isSubscriber(*area, request.origAddr)) {
    corvane::xscatprintf(&reply, "Error: You don't have access for filearea %s!\r",
                         areaName.c_str());
    w_log('8', "FileFix %%Resend: Link don't have access for filearea %s", areaName.c_str());
    return reply;
  }
  const std::string address = corvane::aka2str(link.address);
  // sendToLink takes only a plain name of a file in the area's directory.
  SendResult result = sendToLink(robot.delivery, fileName, areaName, address);
  switch (result) {
    case SendResult::kSent:
      corvane::xscatprintf(&reply, "Send %s from %s for %s\r", fileName.c_str(), areaName.c_str(),
                           address.c_str());
      break;
    // The area was found above, so this is sendToLink's own verdict, for instance when the copy
    // for sending cannot be made.
    case SendResult::kSendNoArea:
      corvane::xscatprintf(&reply, "Error: Filearea %s not found!\r", areaName.c_str());
      w_log('8', "FileFix %%Resend: Filearea %s not found", areaName.c_str());
      break;
    case SendResult::kSendNoFile:
      corvane::xscatprintf(&reply, "Error: File %s not found!\r", fileName.c_str());
      w_log('8', "FileFix %%Resend: File %s not found", fileName.c_str());
      break;
    case SendResult::kSendFailed:
      corvane::xscatprintf(&reply, "Error: File %s could not be sent!\r", fileName.c_str());
      w_log('8', "FileFix %%Resend: File %s could not be sent", fileName.c_str());
      break;
    // Another result gives an empty reply and no log line.
    default:
      break;
  }
  return reply;
}

}  // namespace movra
