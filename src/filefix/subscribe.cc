#include "filefix/subscribe.h"

#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "corvane/config_edit.h"
#include "corvane/config_line_reader.h"
#include "corvane/config_reader.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "filefix/access.h"
#include "filefix/lists.h"
#include "filefix/uplink.h"

namespace movra {
namespace {

using corvane::w_log;

// The edits of one request: made now, or held for the scan's batch.
void makeAreaEdits(RunContext& context, std::vector<AreaEdit> edits) {
  if (!context.robotBatch) {
    if (editAreaLines(context, corvane::getConfigFileName(context.config), edits) ==
        kEditsNotWritten) {
      ++context.failures;
    }
    return;
  }
  std::vector<AreaEdit>& held = context.robotBatch->edits;
  held.insert(held.end(), std::make_move_iterator(edits.begin()),
              std::make_move_iterator(edits.end()));
}

}  // namespace

// Each area's first FileArea line gets the change. The configuration is read once and each file
// that holds such a line is written once, so that a mask like "*" (or a scan's batch of requests)
// costs one pass over the configuration however many areas it matches.
int editAreaLines(RunContext& context, const std::string& fileName,
                  const std::vector<AreaEdit>& edits) {
  if (edits.empty()) return 0;
  // The first FileArea line of every area named, found by its name without regard to case.
  struct Found {
    std::optional<corvane::ConfigLine> line;
    std::string text;  // the line with the edits made so far
  };
  std::unordered_map<std::string, size_t> wanted;
  std::vector<Found> found;
  for (const AreaEdit& edit : edits) {
    if (wanted.emplace(corvane::lowerCopy(edit.areaName), found.size()).second) {
      found.emplace_back();
    }
  }
  corvane::ConfigLineReader reader;
  std::string err;
  if (reader.open(fileName, &err) != corvane::ReadStatus::kLine) {
    w_log('9', "FileFix: cannot read %s: %s", fileName.c_str(), err.c_str());
    return kEditsNotWritten;
  }
  size_t missing = found.size();
  corvane::ConfigLine line;
  // A line the reader cannot split ends the search, as it ends every reading of the file.
  while (missing > 0 && reader.next(&line, &err) == corvane::ReadStatus::kLine) {
    if (line.words.size() < 2 || !corvane::iequals(line.words[0].text, "FileArea")) continue;
    auto it = wanted.find(corvane::lowerCopy(line.words[1].text));
    if (it == wanted.end() || found[it->second].line) continue;
    found[it->second].text = line.text;
    found[it->second].line = std::move(line);
    --missing;
  }
  reader.close();

  int result = kEditsMade;
  // The changed lines by file, files in the order their first change was made.
  std::vector<std::pair<std::string, std::vector<size_t>>> files;
  std::unordered_map<std::string, size_t> fileIndex;
  std::vector<bool> touched(found.size(), false);
  for (const AreaEdit& edit : edits) {
    const size_t slot = wanted[corvane::lowerCopy(edit.areaName)];
    Found& target = found[slot];
    if (!target.line) {
      result = kEditLineMissing;
      continue;
    }
    // An address the line holds already is not added again: a scan that takes up the edits of
    // an interrupted one makes them once more.
    std::string without = target.text;
    if (edit.action == kAddLink && corvane::DelLinkFromString(without, edit.address) > 0) {
      continue;
    }
    if (edit.action == kAddLink) {
      // Before a comment at the end of the line, where the reader still sees the address.
      size_t at = corvane::commentColumn(target.text);
      if (at == std::string::npos) at = target.text.size();
      while (at > 0 && (target.text[at - 1] == ' ' || target.text[at - 1] == '\t')) --at;
      target.text.insert(at, " " + corvane::aka2str(edit.address));
    } else {
      corvane::DelLinkFromString(target.text, edit.address);
    }
    if (touched[slot]) continue;
    touched[slot] = true;
    auto [it, added] = fileIndex.emplace(target.line->file, files.size());
    if (added) files.emplace_back(target.line->file, std::vector<size_t>());
    files[it->second].second.push_back(slot);
  }
  for (const auto& [file, slots] : files) {
    std::vector<corvane::ConfigLineEdit> lineEdits;
    for (size_t slot : slots) {
      lineEdits.push_back({found[slot].line->start, found[slot].line->text, {found[slot].text}});
    }
    if (corvane::applyConfigLineEdits(file, std::move(lineEdits), &err) != 0) {
      if (!context.commandLine.quiet) {
        std::fprintf(stderr, "FileFix: cannot open config file %s \n", file.c_str());
      }
      w_log('9', "FileFix: cannot change %s: %s", file.c_str(), err.c_str());
      result = kEditsNotWritten;
    }
  }
  return result;
}

namespace {

// The value of areaRights, or kMandatory for the link's mandatory subscription to the area.
int rightsOf(RunContext& context, const corvane::FileArea& area, const corvane::Message& request,
             const std::string& mask, const corvane::Link& link) {
  const int rights = areaRights(context.config, area, request, mask, link);
  if (rights == kNoMatch) return rights;
  const corvane::Subscriber* subscriber = findSubscriber(area, link);
  return subscriber && subscriber->mandatory ? kMandatory : rights;
}

std::string switchPause(RunContext& context, const corvane::Message& request, corvane::Link& link,
                        bool pause) {
  const bool paused = (link.pauseFlags & corvane::kFileEchoPause) != 0;
  std::string err;
  if (paused != pause && !corvane::Changepause(corvane::getConfigFileName(context.config), link, 0,
                                               corvane::kFileEchoPause, &err)) {
    // Not done, so not answered: the request is carried out again by a later run.
    w_log('9', "FileFix: cannot change the pause state of %s: %s",
          corvane::aka2str(link.address).c_str(), err.c_str());
    if (context.robotBatch) {
      context.robotBatch->unfinished = true;
    } else {
      ++context.failures;
    }
    return "";
  }
  std::string reply = pause ? " System switched to passive\r" : " System switched to active\r";
  return reply + linkedList(context, request, link, false);
}

}  // namespace

int editAreaLine(RunContext& context, const std::string& fileName, const corvane::FileArea& area,
                 const corvane::Link& link, int action) {
  return editAreaLines(context, fileName, {{area.name, link.address, action}});
}

std::string subscribe(RunContext& context, corvane::Link& link, const corvane::Message& request,
                      const std::string& line) {
  std::string mask = !line.empty() && line[0] == '+' ? line.substr(1) : line;
  const std::string address = corvane::aka2str(link.address);
  const char* who = address.c_str();
  std::string reply;
  bool matched = false;
  std::vector<AreaEdit> edits;
  for (corvane::FileArea& area : context.config.fileAreas) {
    const int rights = rightsOf(context, area, request, mask, link);
    if (rights == kNoMatch) continue;
    matched = true;
    const char* name = area.name.c_str();
    switch (rights) {
      case kLinked:
        corvane::xscatprintf(&reply, "%s Already linked\r", name);
        w_log('8', "FileFix: %s already linked to %s", who, name);
        break;
      case kOpen:
      case kHidden:
        // Whether the file could be changed or not, the subscription holds for this run.
        edits.push_back({area.name, link.address, kAddLink});
        addSubscriber(link, area);
        corvane::xscatprintf(&reply, "%s Added\r", name);
        w_log('8', "FileFix: %s subscribed to %s", who, name);
        break;
      case kMandatory:
        corvane::xscatprintf(&reply, "%s Link is not possible\r", name);
        w_log('8', "FileFix: area %s -- link is not possible for %s", name, who);
        break;
      case kDenied:
        corvane::xscatprintf(&reply, "%s No access\r", name);
        w_log('8', "FileFix: filearea %s -- no access for %s", name, who);
        break;
    }
  }
  makeAreaEdits(context, std::move(edits));

  if (!matched && !link.denyForwardRequests) {
    switch (forwardRequest(context, mask, link)) {
      case kNoUplinkOffers:
        corvane::xscatprintf(&reply, "%s no uplinks to forward\r", mask.c_str());
        w_log('8', "Filefix: %s - no uplinks to forward", mask.c_str());
        break;
      case kRequestForwarded:
        corvane::xscatprintf(&reply, "%s request forwarded\r", mask.c_str());
        w_log('8', "Filefix: %s - request forwarded", mask.c_str());
        break;
      default:
        break;
    }
  }
  if (reply.empty()) {
    corvane::xscatprintf(&reply, "%s Not found\r", mask.c_str());
    w_log('8', "FileFix: filearea %s is not found", mask.c_str());
  }
  return reply;
}

std::string unsubscribe(RunContext& context, corvane::Link& link, const corvane::Message& request,
                        const std::string& line) {
  const std::string mask = line.empty() ? line : line.substr(1);
  // "---" and what follows is the tear line, no command.
  if (!mask.empty() && mask[0] == '-') return "";
  const std::string address = corvane::aka2str(link.address);
  const char* who = address.c_str();
  const bool wildcard = mask.find('*') != std::string::npos;
  std::string reply;
  std::vector<AreaEdit> edits;
  for (corvane::FileArea& area : context.config.fileAreas) {
    const int rights = rightsOf(context, area, request, mask, link);
    const char* name = area.name.c_str();
    switch (rights) {
      case kLinked:
        removeSubscriber(link, area);
        edits.push_back({area.name, link.address, kRemoveLink});
        corvane::xscatprintf(&reply, "%s Unlinked\r", name);
        w_log('8', "FileFix: %s unlinked from %s", who, name);
        break;
      case kOpen:
        if (wildcard) break;
        corvane::xscatprintf(&reply, "%s Not linked\r", mask.c_str());
        w_log('8', "FileFix: area %s is not linked to %s", name, who);
        break;
      case kMandatory:
        corvane::xscatprintf(&reply, "%s Unlink is not possible\r", name);
        w_log('8', "FileFix: area %s -- unlink is not possible for %s", name, who);
        break;
      case kDenied:
      case kHidden:
        w_log('8', "FileFix: area %s -- no access for %s", name, who);
        break;
      default:
        break;
    }
  }
  makeAreaEdits(context, std::move(edits));
  if (reply.empty()) {
    corvane::xscatprintf(&reply, "%s Not found\r", mask.c_str());
    w_log('8', "FileFix: area %s is not found", mask.c_str());
  }
  return reply;
}

std::string pauseLink(RunContext& context, const corvane::Message& request, corvane::Link& link) {
  return switchPause(context, request, link, true);
}

std::string resumeLink(RunContext& context, const corvane::Message& request, corvane::Link& link) {
  return switchPause(context, request, link, false);
}

}  // namespace movra
