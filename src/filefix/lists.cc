// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filefix/lists.h"

#include <algorithm>
#include <cstdio>

#include "corvane/area_list.h"
#include "corvane/log.h"
#include "corvane/strings.h"
#include "deliver/forward.h"
#include "filefix/access.h"

namespace movra {
namespace {

using corvane::aka2str;
using corvane::w_log;

// A help file is text for one netmail; more than this is no help text, and is cut.
constexpr size_t kMaxHelpSize = 64 * 1024;

// An array and not a pointer, so that `sizeof kLegend` in availableList counts the text. The signs
// must match those rightsMark returns.
const char kLegend[] =
    "\r '+'  You are receiving files from this area.\r"
    " '*'  You can send files to this file echo.\r"
    " '&'  You can send and receive files.\r\r";

// The mark of an area the link is subscribed to: what it may do with the area's files.
const char* rightsMark(corvane::Config& config, const corvane::FileArea& area,
                       const corvane::Link& link) {
  // Sending is asked first, then receiving, so the last line is reached only when both checks give
  // kOk. Each mark is two characters wide.
  if (checkImport(config, area, link.address) != ExportResult::kOk) return "+ ";
  if (checkExport(area, link) != ExportResult::kOk) return "* ";
  return "& ";
}

}  // namespace

// Goes over the areas twice: once to measure them, for the dotted column and the size of the
// reply, and once to write the lines. An area the sender is subscribed to is listed even when it
// is hidden, because linkAccess tests the subscription first.
std::string availableList(RunContext& context, const corvane::Message& request,
                          const corvane::Link& link) {
  corvane::Config& config = context.config;
  size_t longest = 0, descriptions = 0;
  for (const corvane::FileArea& area : config.fileAreas) {
    // Taken over all areas, listed or not, so the subtraction that counts the dots below cannot
    // wrap around.
    longest = std::max(longest, area.name.size());
    descriptions += area.description.size();
  }
  const std::string address = aka2str(link.address);
  std::string reply = "Available fileareas for " + address + "\r\r";
  // A line per area: mark, name, dots, description.
  reply.reserve(reply.size() + config.fileAreas.size() * (longest + 6) + descriptions +
                sizeof kLegend + 128);
  // Looked up once here, since the linkAccess overload that takes the request would search the
  // links again for every area.
  const SenderLinks sender = senderLinks(config, request);
  int available = 0;
  int active = 0;
  for (const corvane::FileArea& area : config.fileAreas) {
    AreaAccess access = linkAccess(config, area, sender, link);
    // What passes is kLinked or kOpen; linkAccess itself returns no other values.
    if (access == AreaAccess::kDenied || access == AreaAccess::kHidden) continue;
    if (access == AreaAccess::kLinked) {
      reply += rightsMark(config, area, link);
      ++active;
    } else {
      // As wide as a mark, so the names stay in one column.
      reply += "  ";
    }
    // Linked areas count here too: 3 linked and 5 open areas give "8 areas available" and "3 areas
    // active".
    ++available;
    reply += area.name;
    if (!area.description.empty()) {
      reply += ' ';
      // With a longest name of 12, a name of 5 gets 7 dots and the longest gets none, so the
      // descriptions start in one column.
      reply.append(longest - area.name.size(), '.');
      reply += ' ';
      reply += area.description;
    }
    reply += '\r';
  }
  reply += kLegend;
  corvane::xscatprintf(&reply, "%i areas available for %s, %i areas active\r", available,
                       address.c_str(), active);
  w_log('8', "FileFix: list sent to %s", address.c_str());
  return reply;
}

// With `marks` each area shows its rights and the legend explains them; without, a single space
// stands before the name and only the count follows. A paused link gets another heading over the
// same list.
std::string linkedList(RunContext& context, const corvane::Message& request,
                       const corvane::Link& link, bool marks) {
  corvane::Config& config = context.config;
  const std::string address = aka2str(link.address);
  std::string reply = (link.pauseFlags & corvane::kFileEchoPause) ? "\rPassive fileareas on "
                                                                  : "\rActive fileareas on ";
  reply += address + "\r\r";
  unsigned count = 0;
  const SenderLinks sender = senderLinks(config, request);
  for (const corvane::FileArea& area : config.fileAreas) {
    // Any subscription of the sender's links counts, while the marks are worked out for `link`
    // alone.
    if (linkAccess(config, area, sender, link) != AreaAccess::kLinked) continue;
    reply += marks ? rightsMark(config, area, link) : " ";
    reply += area.name;
    reply += '\r';
    ++count;
  }
  if (marks) {
    reply += kLegend;
    corvane::xscatprintf(&reply, "%u areas linked for %s\r", count, address.c_str());
  } else {
    corvane::xscatprintf(&reply, "\r%u areas linked\r", count);
  }
  return reply;
}

std::string unlinkedList(RunContext& context, const corvane::Message& request,
                         const corvane::Link& link) {
  corvane::Config& config = context.config;
  const std::string address = aka2str(link.address);
  std::string reply = "Unlinked areas to " + address + "\r\r";
  unsigned count = 0;
  const SenderLinks sender = senderLinks(config, request);
  for (const corvane::FileArea& area : config.fileAreas) {
    // Only kOpen: areas that are hidden or denied to the link are left out, so the count does not
    // give them away.
    if (linkAccess(config, area, sender, link) != AreaAccess::kOpen) continue;
    reply += " " + area.name + "\r";
    ++count;
  }
  corvane::xscatprintf(&reply, "\r%u areas unlinked\r", count);
  w_log('8', "FileFix: unlinked fileareas list sent to %s", address.c_str());
  return reply;
}

// Reads the file in one go, cuts it at the first NUL and turns its line ends into "\r". With no
// path set, or a file that cannot be read, the result is empty, which means no reply.
std::string helpText(RunContext& context, const corvane::Link& link) {
  const std::string& path = context.config.robotHelpFile;
  if (path.empty()) return "";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text(kMaxHelpSize, '\0');
  // Reads at most kMaxHelpSize bytes; `got` may be less, and the rest of the buffer is dropped by
  // the resize below.
  size_t got = file ? std::fread(text.data(), 1, text.size(), file) : 0;
  // Must come before fclose, as ferror needs the stream still open.
  bool failed = !file || std::ferror(file);  // a directory opens, but cannot be read
  if (file) std::fclose(file);
  if (failed) {
    if (!context.commandLine.quiet) {
      std::fprintf(stderr, "FileFix: cannot open help file \"%s\"\n", path.c_str());
    }
    return "";
  }
  text.resize(got);
  // The text ends where a NUL byte would end it in a netmail.
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  for (size_t i = 0; i < text.size(); ++i) {
    // The "\r" of a pair becomes a space and the next step turns its "\n" into "\r": "a\r\nb" ends
    // as "a \rb". The length stays the same, and a lone "\r" is left as it is.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      text[i] = ' ';
    } else if (text[i] == '\n') {
      text[i] = '\r';
    }
  }
  w_log('8', "FileFix: help sent to %s", aka2str(link.address).c_str());
  return text;
}

// Joins one section per uplink that takes forwarded requests, names a list file and is open to the
// link's groups.
std::string availFromUplinks(RunContext& context, const corvane::Link& link) {
  corvane::Config& config = context.config;
  const std::string address = aka2str(link.address);
  std::string reply;
  for (const corvane::Link& uplink : config.links) {
    // An uplink without a group is open to every link; one with a group only to links that have it
    // among their accessGroups.
    bool groupFound = !uplink.linkGroup.empty() && grpInArray(uplink.linkGroup, link.accessGroups);
    if (!uplink.forwardRequests || uplink.forwardFileRequestFile.empty() ||
        (!uplink.linkGroup.empty() && !groupFound)) {
      continue;
    }
    corvane::AreaList list;
    std::string err;
    if (!corvane::readAreaListFile(uplink.forwardFileRequestFile, &list, &err)) {
      w_log('8', "Filefix: cannot open forwardFileRequestFile \"%s\": %s",
            uplink.forwardFileRequestFile.c_str(), err.c_str());
      // Ends the whole reply with the sections gathered so far; when there are none, the empty
      // string means no reply.
      return reply;
    }
    const std::string uplinkAddress = aka2str(uplink.address);
    reply += "Available File List from " + uplinkAddress + ":\r";
    // An empty list still gets its heading and closing rule, so the reply is not empty.
    if (!list.empty()) {
      corvane::sortAreaList(list);
      reply += "\r" + corvane::formatAreaList(list, 78);
    }
    // A space and 77 dashes: 78 characters, the same number as is passed to formatAreaList.
    reply += " " + std::string(77, '-') + "\r\r";
    w_log('8', "Filefix: Available File List from %s sent to %s", uplinkAddress.c_str(),
          address.c_str());
  }
  // Each uplink that gets this far adds a heading, so an empty reply here means that none
  // qualified.
  if (reply.empty()) {
    reply = "\r  no links for creating Available File List\r";
    w_log('8', "Filefix: no links for creating Available File List");
  }
  return reply;
}

}  // namespace movra
