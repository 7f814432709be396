// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/request.h"

#include "corvane/config_lookup.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "filefix/lists.h"
#include "filefix/reply.h"
#include "filefix/resend.h"
#include "filefix/subscribe.h"

namespace movra {
namespace {

using corvane::aka2str;
using corvane::w_log;

// Carries out one netmail sent to the robot. processRequest finds the sender's link, checks
// address, access and password, and then takes the text line by line: classifyLine names the kind,
// dispatchCommand runs it and returns the reply text, and subjectOf decides whether that text is
// sent as a netmail of its own or joins the status table sent at the end. The order matters:
// nothing is run before the checks have passed, and the uplink requests are flushed after the last
// reply.
struct PercentCommand {
  const char* word;
  CommandKind kind;
};
// The whole rest of the line must match, in any case; "query" is another word for "linked".
// "resend" is missing because it takes an argument, so classifyLine tests it by its beginning.
const PercentCommand kPercentCommands[] = {
    {"list", CommandKind::kCommandList},         {"help", CommandKind::kCommandHelp},
    {"unlinked", CommandKind::kCommandUnlinked}, {"linked", CommandKind::kCommandLinked},
    {"avail", CommandKind::kCommandAvail},       {"query", CommandKind::kCommandLinked},
    {"pause", CommandKind::kCommandPause},       {"resume", CommandKind::kCommandResume},
    {"info", CommandKind::kCommandInfo},
};

// A kind with a subject is answered at once in its own netmail. For the others null sends the
// reply to the status table, so it must consist of "NAME STATUS\r" lines.
const char* subjectOf(CommandKind kind) {
  switch (kind) {
    case CommandKind::kCommandList:
      return "FileFix reply: list request";
    case CommandKind::kCommandHelp:
      return "FileFix reply: help request";
    case CommandKind::kCommandAvail:
      return "FileFix reply: avail request";
    case CommandKind::kCommandUnlinked:
      return "FileFix reply: unlinked request";
    case CommandKind::kCommandPause:
    case CommandKind::kCommandResume:
      return "FileFix reply: node change request";
    case CommandKind::kCommandResend:
      return "FileFix reply: resend request";
    case CommandKind::kCommandLinked:
      return "FileFix reply: linked request";
    default:
      return nullptr;  // collected into the combined reply
  }
}

// Answers, logs and returns the result, so that a check in processRequest can end the request with
// one return.
RequestResult refuse(Robot& robot, const corvane::Message& request, const corvane::Link& link,
                     const char* text) {
  sendReply(robot, request, link, text, "security violation");
  w_log('8', "FileFix: security violation from %s", aka2str(link.address).c_str());
  return RequestResult::kRequestRefused;
}

// The next line of `text` from `*pos`, up to a CR or LF; false at the end.
bool nextLine(const std::string& text, size_t* pos, std::string* line) {
  // A position equal to the size still gives a line: "a\r" yields "a" and then an empty one, which
  // classifyLine ignores. The last line moves the position past the size, and that ends the loop.
  // CR LF gives an empty line in between in the same way.
  if (*pos > text.size()) return false;
  size_t end = text.find_first_of("\r\n", *pos);
  if (end == std::string::npos) end = text.size();
  *line = text.substr(*pos, end - *pos);
  *pos = end + 1;
  return true;
}

}  // namespace

CommandKind classifyLine(std::string& line) {
  // No command is this long; a longer line is an error, shown cut, and never used as a mask.
  constexpr size_t kMaxLine = 255;
  if (line.size() > kMaxLine) {
    line.resize(kMaxLine);
    // The first character still decides: a kludge line of 300 bytes is ignored, while 300 letters
    // are an error of 255.
    return line[0] == ' ' || line[0] == '\t' || line[0] == '\x01' ? CommandKind::kCommandNone
                                                                  : CommandKind::kCommandError;
  }
  // Has to come before the cut at the first blank, which would leave "*" and make the origin line
  // a request to add.
  if (line.size() >= 9 && corvane::iequals(std::string_view(line).substr(0, 9), "* Origin:")) {
    return CommandKind::kCommandNone;
  }
  // A "%" line keeps its words, since %resend needs them. For others, "AREA1 and more" becomes
  // "AREA1", and a line that begins with a blank becomes empty and is ignored.
  if (line.empty() || line[0] != '%') {
    size_t blank = line.find_first_of(" \t");
    if (blank != std::string::npos) line.erase(blank);
  }
  if (line.empty() || line[0] == '\x01') return CommandKind::kCommandNone;
  // A view into `line`, which must not be changed from here on.
  std::string_view rest = std::string_view(line).substr(1);
  switch (line[0]) {
    case '%':
      if (rest.empty()) return CommandKind::kCommandError;
      for (const PercentCommand& c : kPercentCommands) {
        if (corvane::iequals(rest, c.word)) return c.kind;
      }
      // Something must follow the word: "%resend" alone is an error. What follows is not looked at
      // here.
      if (rest.size() > 6 && corvane::iequals(rest.substr(0, 6), "resend"))
        return CommandKind::kCommandResend;
      return CommandKind::kCommandError;
    case '+':
      return rest.empty() ? CommandKind::kCommandError : CommandKind::kCommandAdd;
    case '-':
      // Nothing is asked of the rest, so a tear line "---" is a removal too.
      return CommandKind::kCommandRemove;
    default:
      return CommandKind::kCommandAdd;
  }
}

// The table splits this at the first blank, so the first word of the line becomes the name.
std::string errorLine(const std::string& line) {
  return line + " Error line\r";
}

// Returns the text to send; an empty string means that there is nothing to answer. The line must
// be as classifyLine left it, and `kind` must be what it returned.
std::string dispatchCommand(Robot& robot, corvane::Link& link, const corvane::Message& request,
                            const std::string& line, CommandKind kind) {
  RunContext& context = robot.delivery.context;
  switch (kind) {
    case CommandKind::kCommandList:
      return availableList(context, request, link);
    case CommandKind::kCommandHelp:
      return helpText(context, link);
    case CommandKind::kCommandAdd:
      return subscribe(robot, link, request, line);
    case CommandKind::kCommandRemove:
      return unsubscribe(robot, link, request, line);
    case CommandKind::kCommandAvail:
      return availFromUplinks(context, link);
    case CommandKind::kCommandUnlinked:
      return unlinkedList(context, request, link);
    case CommandKind::kCommandPause:
      return pauseLink(robot, request, link);
    case CommandKind::kCommandResume:
      return resumeLink(robot, request, link);
    case CommandKind::kCommandResend:
      // Drops "%resend", 7 characters. classifyLine gives this kind only to longer lines, so there
      // is at least one character left: "%resendX Y" passes "X Y".
      return resendFile(robot, link, request, line.substr(7));
    case CommandKind::kCommandLinked:
      return linkedList(context, request, link, true);
    case CommandKind::kCommandError:
      return errorLine(line);
    default:
      return "";
  }
}

RequestResult processRequest(Robot& robot, corvane::Message& request) {
  RunContext& context = robot.delivery.context;
  corvane::Config& config = context.config;
  corvane::Link* link = corvane::getLinkFromAddr(config, request.origAddr);
  if (!link) {
    // A stranger is answered from the address it wrote to, and nothing else happens.
    corvane::Link stranger;
    stranger.address = request.origAddr;
    stranger.address.domain.clear();
    // Points into the request, which outlives the temporary link.
    stranger.ourAddress = &request.destAddr;
    return refuse(robot, request, stranger, " \r your system is unknown\r");
  }
  // Comes before the access and password checks, so a request to another address gets no answer,
  // not even a refusal.
  if (!link->ourAddress || corvane::addrComp(request.destAddr, *link->ourAddress) != 0) {
    return RequestResult::kRequestNotForUs;
  }
  if (link->robotAccess != 1) return refuse(robot, request, *link, " \r filefix is turned off\r");
  // Must precede the comparison below, where an empty password would equal an empty subject.
  if (link->robotPassword.empty()) {
    return refuse(robot, request, *link, " \r your system is unknown\r");
  }
  // The password is the subject of the netmail, compared without regard to case.
  if (!corvane::iequals(link->robotPassword, request.subject)) {
    return refuse(robot, request, *link, " \r password error\r");
  }
  std::string collected;
  size_t pos = 0;
  std::string line;
  while (nextLine(request.text, &pos, &line)) {
    // May shorten `line`, and the command is run with the shortened one.
    CommandKind kind = classifyLine(line);
    std::string reply = dispatchCommand(robot, *link, request, line, kind);
    // Ignored lines end here, and so does a command that had nothing to say.
    if (reply.empty()) continue;
    if (const char* subject = subjectOf(kind)) {
      sendReply(robot, request, *link, reply, subject);
      // linkedList does not log, because it also serves the combined reply below, where this line
      // would be wrong.
      if (kind == CommandKind::kCommandLinked) {
        w_log('8', "FileFix: linked fileareas list sent to %s", aka2str(link->address).c_str());
      }
      continue;
    }
    // The heading is written once, with the first row.
    if (collected.empty()) collected = statusHeader();
    collected = appendStatusLines(reply, collected);
  }
  if (!collected.empty()) {
    // Made after all lines have been carried out, so it shows the subscriptions as the changes
    // left them.
    collected += linkedList(context, request, *link, false);
    sendReply(robot, request, *link, collected, "node change request");
  }
  w_log('8', "FileFix: sucessfully done for %s", aka2str(link->address).c_str());
  // Takes the pending requests of all links, not just the sender's. A refused request returns
  // earlier and never gets here.
  flushUplinkRequests(robot);
  return RequestResult::kRequestDone;
}

}  // namespace movra
