/*
 * Carries out one request to the robot. processRequest finds the link of the sender, refuses or
 * skips the request if the checks fail, then takes the text line by line: classifyLine gives the
 * kind, dispatchCommand runs it and returns a reply text. A kind with a subject of its own is
 * answered by a separate netmail straight away; the others become rows of one combined reply sent
 * after the last line. Pending requests to uplinks are written last.
 */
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

struct PercentCommand {
  const char* word;
  int kind;
};
// The word after "%" has to match whole, without regard to case. "query" is a second word for the
// linked list, and "resend" is missing because it carries an argument; classifyLine tests for it
// apart.
const PercentCommand kPercentCommands[] = {
    {"list", kCommandList},     {"help", kCommandHelp},     {"unlinked", kCommandUnlinked},
    {"linked", kCommandLinked}, {"avail", kCommandAvail},   {"query", kCommandLinked},
    {"pause", kCommandPause},   {"resume", kCommandResume}, {"info", kCommandInfo},
};

// Besides choosing the subject this decides the route of a reply: null sends it into the status
// table, as for adding, removing and error lines.
const char* subjectOf(int kind) {
  switch (kind) {
    case kCommandList:
      return "FileFix reply: list request";
    case kCommandHelp:
      return "FileFix reply: help request";
    case kCommandAvail:
      return "FileFix reply: avail request";
    case kCommandUnlinked:
      return "FileFix reply: unlinked request";
    case kCommandPause:
    case kCommandResume:
      return "FileFix reply: node change request";
    case kCommandResend:
      return "FileFix reply: resend request";
    case kCommandLinked:
      return "FileFix reply: linked request";
    default:
      return nullptr;  // collected into the combined reply
  }
}

// Returns the result code so that a failed check can answer, log and leave in one statement.
int refuse(RunContext& context, const corvane::Message& request, const corvane::Link& link,
           const char* text) {
  sendReply(context, request, link, text, "security violation");
  w_log('8', "FileFix: security violation from %s", aka2str(link.address).c_str());
  return kRequestRefused;
}

// The next line of `text` from `*pos`, up to a CR or LF; false at the end.
bool nextLine(const std::string& text, size_t* pos, std::string* line) {
  // A position equal to the size still yields one last, empty line; the step past the end then
  // makes the next call return false. CR LF likewise gives an empty line between two real ones,
  // which classifyLine ignores.
  if (*pos > text.size()) return false;
  size_t end = text.find_first_of("\r\n", *pos);
  if (end == std::string::npos) end = text.size();
  *line = text.substr(*pos, end - *pos);
  *pos = end + 1;
  return true;
}

}  // namespace

int classifyLine(std::string& line) {
  // No command is this long; a longer line is an error, shown cut, and never used as a mask.
  constexpr size_t kMaxLine = 255;
  if (line.size() > kMaxLine) {
    line.resize(kMaxLine);
    // Matches what happens to shorter lines: one that begins with a blank or tab is cut to nothing
    // below, and one that begins with \x01 is a kludge.
    return line[0] == ' ' || line[0] == '\t' || line[0] == '\x01' ? kCommandNone : kCommandError;
  }
  // Has to come before the cut at the first blank, which would leave "*" and make the origin line
  // a request to add that mask.
  if (line.size() >= 9 && corvane::iequals(std::string_view(line).substr(0, 9), "* Origin:")) {
    return kCommandNone;
  }
  // A "%" line stays whole for the sake of resend's argument. The price is that "%list now"
  // matches no word and is an error, whereas "+AREA text" becomes "+AREA".
  if (line.empty() || line[0] != '%') {
    size_t blank = line.find_first_of(" \t");
    if (blank != std::string::npos) line.erase(blank);
  }
  if (line.empty() || line[0] == '\x01') return kCommandNone;
  std::string_view rest = std::string_view(line).substr(1);
  switch (line[0]) {
    case '%':
      if (rest.empty()) return kCommandError;
      for (const PercentCommand& c : kPercentCommands) {
        if (corvane::iequals(rest, c.word)) return c.kind;
      }
      // More than 6 characters are required, so "%resend" with nothing after it is an error.
      if (rest.size() > 6 && corvane::iequals(rest.substr(0, 6), "resend")) return kCommandResend;
      return kCommandError;
    case '+':
      return rest.empty() ? kCommandError : kCommandAdd;
    case '-':
      return kCommandRemove;
    default:
      return kCommandAdd;
  }
}

std::string errorLine(const std::string& line) {
  return line + " Error line\r";
}

std::string dispatchCommand(RunContext& context, corvane::Link& link,
                            const corvane::Message& request, const std::string& line, int kind) {
  switch (kind) {
    case kCommandList:
      return availableList(context, request, link);
    case kCommandHelp:
      return helpText(context, link);
    case kCommandAdd:
      return subscribe(context, link, request, line);
    case kCommandRemove:
      return unsubscribe(context, link, request, line);
    case kCommandAvail:
      return availFromUplinks(context, link);
    case kCommandUnlinked:
      return unlinkedList(context, request, link);
    case kCommandPause:
      return pauseLink(context, request, link);
    case kCommandResume:
      return resumeLink(context, request, link);
    case kCommandResend:
      // Skips the 7 characters of "%resend"; "%resend a.zip" passes on " a.zip" with its blank.
      // classifyLine has made sure that something follows.
      return resendFile(context, link, request, line.substr(7));
    case kCommandLinked:
      return linkedList(context, request, link, true);
    case kCommandError:
      return errorLine(line);
    default:
      return "";
  }
}

// The order of the checks matters: each one relies on those before it, and no line of the text is
// looked at until the last has passed.
int processRequest(RunContext& context, corvane::Message& request) {
  corvane::Config& config = context.config;
  corvane::Link* link = corvane::getLinkFromAddr(config, request.origAddr);
  if (!link) {
    // A stranger is answered from the address it wrote to, and nothing else happens.
    corvane::Link stranger;
    stranger.address = request.origAddr;
    stranger.address.domain.clear();
    // Points into the request, which outlives this local link; sendReply takes the origin of the
    // answer from it.
    stranger.ourAddress = &request.destAddr;
    return refuse(context, request, stranger, " \r your system is unknown\r");
  }
  // Comes ahead of the refusals so that a request to another address gets no answer at all.
  if (!link->ourAddress || corvane::addrComp(request.destAddr, *link->ourAddress) != 0) {
    return kRequestNotForUs;
  }
  if (link->robotAccess != 1) return refuse(context, request, *link, " \r filefix is turned off\r");
  // Must precede the comparison, since an empty subject would equal an empty password.
  if (link->robotPassword.empty()) {
    return refuse(context, request, *link, " \r your system is unknown\r");
  }
  if (!corvane::iequals(link->robotPassword, request.subject)) {
    return refuse(context, request, *link, " \r password error\r");
  }
  std::string collected;
  size_t pos = 0;
  std::string line;
  while (nextLine(request.text, &pos, &line)) {
    int kind = classifyLine(line);
    std::string reply = dispatchCommand(context, *link, request, line, kind);
    if (reply.empty()) continue;
    if (const char* subject = subjectOf(kind)) {
      sendReply(context, request, *link, reply, subject);
      // Logged here because linkedList also serves the combined reply, where no such line is
      // wanted.
      if (kind == kCommandLinked) {
        w_log('8', "FileFix: linked fileareas list sent to %s", aka2str(link->address).c_str());
      }
      continue;
    }
    // The heading is added with the first row, so an empty string still means that there is
    // nothing to send.
    if (collected.empty()) collected = statusHeader();
    collected = appendStatusLines(reply, collected);
  }
  if (!collected.empty()) {
    // Built after the last line has run, and without marks.
    collected += linkedList(context, request, *link, false);
    sendReply(context, request, *link, collected, "node change request");
  }
  w_log('8', "FileFix: sucessfully done for %s", aka2str(link->address).c_str());
  // Reached only by an accepted request, once all its lines are done.
  flushUplinkRequests(context);
  return kRequestDone;
}

}  // namespace movra
