// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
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
void makeAreaEdits(Robot& robot, std::vector<AreaEdit> edits) {
  RunContext& context = robot.delivery.context;
  if (!robot.batch) {
    if (editAreaLines(context, corvane::getConfigFileName(context.config), edits) ==
        EditResult::kEditsNotWritten) {
      ++context.failures;
    }
    return;
  }
  std::vector<AreaEdit>& held = robot.batch->edits;
  held.insert(held.end(), std::make_move_iterator(edits.begin()),
              std::make_move_iterator(edits.end()));
}

}  // namespace

// Each area's first FileArea line gets the change. The configuration is read once and each file
// that holds such a line is written once, so that a mask like "*" (or a scan's batch of requests)
// costs one pass over the configuration however many areas it matches.
EditResult editAreaLines(RunContext& context, const std::string& fileName,
                         const std::vector<AreaEdit>& edits) {
  if (edits.empty()) return EditResult::kEditsMade;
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
    return EditResult::kEditsNotWritten;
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

  EditResult result = EditResult::kEditsMade;
  // The changed lines by file, files in the order their first change was made.
  std::vector<std::pair<std::string, std::vector<size_t>>> files;
  std::unordered_map<std::string, size_t> fileIndex;
  std::vector<bool> touched(found.size(), false);
  for (const AreaEdit& edit : edits) {
    const size_t slot = wanted[corvane::lowerCopy(edit.areaName)];
    Found& target = found[slot];
    if (!target.line) {
      result = EditResult::kEditLineMissing;
      continue;
    }
    // An address the line holds already is not added again: a scan that takes up the edits of
    // an interrupted one makes them once more.
    std::string without = target.text;
    if (edit.action == EditAction::kAddLink &&
        corvane::DelLinkFromString(without, edit.address) > 0) {
      continue;
    }
    if (edit.action == EditAction::kAddLink) {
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
    if (corvane::applyConfigLineEdits(file, std::move(lineEdits), &err) !=
        corvane::ConfigEditResult::kConfigEdited) {
      if (!context.commandLine.quiet) {
        std::fprintf(stderr, "FileFix: cannot open config file %s \n", file.c_str());
      }
      w_log('9', "FileFix: cannot change %s: %s", file.c_str(), err.c_str());
      result = EditResult::kEditsNotWritten;
    }
  }
  return result;
}

namespace {

// The value of areaRights, or AreaAccess::kMandatory for the link's mandatory subscription to the
// area.
AreaAccess rightsOf(RunContext& context, const corvane::FileArea& area,
                    const corvane::Message& request, const std::string& mask,
                    const corvane::Link& link) {
  const AreaAccess rights = areaRights(context.config, area, request, mask, link);
  if (rights == AreaAccess::kNoMatch) return rights;
  const corvane::Subscriber* subscriber = findSubscriber(area, link);
  return subscriber && subscriber->mandatory() ? AreaAccess::kMandatory : rights;
}

std::string switchPause(Robot& robot, const corvane::Message& request, corvane::Link& link,
                        bool pause) {
  RunContext& context = robot.delivery.context;
  const bool paused = (link.pauseFlags & corvane::kFileEchoPause) != 0;
  std::string err;
  if (paused != pause && !corvane::Changepause(corvane::getConfigFileName(context.config), link, 0,
                                               corvane::kFileEchoPause, &err)) {
    // Not done, so not answered: the request is carried out again by a later run.
    w_log('9', "FileFix: cannot change the pause state of %s: %s",
          corvane::aka2str(link.address).c_str(), err.c_str());
    if (robot.batch) {
      robot.batch->unfinished = true;
    } else {
      ++context.failures;
    }
    return "";
  }
  std::string reply = pause ? " System switched to passive\r" : " System switched to active\r";
  return reply + linkedList(context, request, link, false);
}

}  // namespace

EditResult editAreaLine(RunContext& context, const std::string& fileName,
                        const corvane::FileArea& area, const corvane::Link& link,
                        EditAction action) {
  return editAreaLines(context, fileName, {{area.name, link.address, action}});
}

std::string subscribe(Robot& robot, corvane::Link& link, const corvane::Message& request,
                      const std::string& line) {
  RunContext& context = robot.delivery.context;
  std::string mask = !line.empty() && line[0] == '+' ? line.substr(1) : line;
  const std::string address = corvane::aka2str(link.address);
  const char* who = address.c_str();
  std::string reply;
  bool matched = false;
  std::vector<AreaEdit> edits;
  for (corvane::FileArea& area : context.config.fileAreas) {
    const AreaAccess rights = rightsOf(context, area, request, mask, link);
    if (rights == AreaAccess::kNoMatch) continue;
    matched = true;
    const char* name = area.name.c_str();
    switch (rights) {
      case AreaAccess::kLinked:
        corvane::xscatprintf(&reply, "%s Already linked\r", name);
        w_log('8', "FileFix: %s already linked to %s", who, name);
        break;
      case AreaAccess::kOpen:
      case AreaAccess::kHidden:
        // Whether the file could be changed or not, the subscription holds for this run.
        edits.push_back({area.name, link.address, EditAction::kAddLink});
        addSubscriber(link, area);
        corvane::xscatprintf(&reply, "%s Added\r", name);
        w_log('8', "FileFix: %s subscribed to %s", who, name);
        break;
      case AreaAccess::kMandatory:
        corvane::xscatprintf(&reply, "%s Link is not possible\r", name);
        w_log('8', "FileFix: area %s -- link is not possible for %s", name, who);
        break;
      case AreaAccess::kDenied:
        corvane::xscatprintf(&reply, "%s No access\r", name);
        w_log('8', "FileFix: filearea %s -- no access for %s", name, who);
        break;
      case AreaAccess::kNoMatch:
        break;  // left out above
    }
  }
  makeAreaEdits(robot, std::move(edits));

  if (!matched && !link.denyForwardRequests) {
    switch (forwardRequest(context, mask, link)) {
      case ForwardRequestResult::kNoUplinkOffers:
        corvane::xscatprintf(&reply, "%s no uplinks to forward\r", mask.c_str());
        w_log('8', "Filefix: %s - no uplinks to forward", mask.c_str());
        break;
      case ForwardRequestResult::kRequestForwarded:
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

std::string unsubscribe(Robot& robot, corvane::Link& link, const corvane::Message& request,
                        const std::string& line) {
  RunContext& context = robot.delivery.context;
  const std::string mask = line.empty() ? line : line.substr(1);
  // "---" and what follows is the tear line, no command.
  if (!mask.empty() && mask[0] == '-') return "";
  const std::string address = corvane::aka2str(link.address);
  const char* who = address.c_str();
  const bool wildcard = mask.find('*') != std::string::npos;
  std::string reply;
  std::vector<AreaEdit> edits;
  for (corvane::FileArea& area : context.config.fileAreas) {
    const AreaAccess rights = rightsOf(context, area, request, mask, link);
    const char* name = area.name.c_str();
    switch (rights) {
      case AreaAccess::kLinked:
        removeSubscriber(link, area);
        edits.push_back({area.name, link.address, EditAction::kRemoveLink});
        corvane::xscatprintf(&reply, "%s Unlinked\r", name);
        w_log('8', "FileFix: %s unlinked from %s", who, name);
        break;
      case AreaAccess::kOpen:
        if (wildcard) break;
        corvane::xscatprintf(&reply, "%s Not linked\r", mask.c_str());
        w_log('8', "FileFix: area %s is not linked to %s", name, who);
        break;
      case AreaAccess::kMandatory:
        corvane::xscatprintf(&reply, "%s Unlink is not possible\r", name);
        w_log('8', "FileFix: area %s -- unlink is not possible for %s", name, who);
        break;
      case AreaAccess::kDenied:
      case AreaAccess::kHidden:
        w_log('8', "FileFix: area %s -- no access for %s", name, who);
        break;
      default:
        break;
    }
  }
  makeAreaEdits(robot, std::move(edits));
  if (reply.empty()) {
    corvane::xscatprintf(&reply, "%s Not found\r", mask.c_str());
    w_log('8', "FileFix: area %s is not found", mask.c_str());
  }
  return reply;
}

std::string pauseLink(Robot& robot, const corvane::Message& request, corvane::Link& link) {
  return switchPause(robot, request, link, true);
}

std::string resumeLink(Robot& robot, const corvane::Message& request, corvane::Link& link) {
  return switchPause(robot, request, link, false);
}

}  // namespace movra
