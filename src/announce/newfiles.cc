// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/newfiles.h"

#include <algorithm>

#include "announce/post.h"
#include "corvane/config_lookup.h"
#include "corvane/log.h"
#include "corvane/message.h"
#include "corvane/strings.h"
#include "corvane/text_lines.h"

namespace movra {
namespace {

using corvane::w_log;

constexpr size_t kWrapAt = 50;
constexpr size_t kSegment = 54;
const std::string kIndent(24, ' ');

std::string separator() {
  return " " + std::string(77, '-') + "\r";
}

std::string fileEntry(const corvane::Config& config, const NewFile& f) {
  std::string entry = f.fileName.size() <= 12
                          ? corvane::strprintf(" %-12s %9llu ", f.fileName.c_str(),
                                               static_cast<unsigned long long>(f.size))
                          : corvane::strprintf(" %s\r%23llu ", f.fileName.c_str(),
                                               static_cast<unsigned long long>(f.size));
  std::string desc = formatDescLines(f.descLines);
  entry += desc;
  if (config.reportOrigin) {
    entry += corvane::strprintf("%sOrig: %u:%u/%u.%u\r", kIndent.c_str(), f.origin[0], f.origin[1],
                                f.origin[2], f.origin[3]);
  }
  if (desc.empty()) entry += "\r";
  return entry;
}

// The block of one area: its heading, the entries and the totals.
std::string areaBlock(const corvane::Config& config, const std::vector<NewFile*>& files) {
  const NewFile& first = *files.front();
  std::string block = "\r>Area : " + first.areaName;
  if (!first.areaDescription.empty()) block += " : " + first.areaDescription;
  block += "\r" + separator();
  uint64_t bytes = 0;
  for (const NewFile* f : files) {
    block += fileEntry(config, *f);
    bytes += f->size;
  }
  block += separator();
  block += corvane::strprintf(" %llu bytes in %u file(s)\r", static_cast<unsigned long long>(bytes),
                              static_cast<unsigned>(files.size()));
  return block;
}

std::unique_ptr<corvane::Message> reportMessage(RunContext& context, const corvane::Addr& address,
                                                const std::string& areaName, bool netmail) {
  corvane::Config& config = context.config;
  auto message = corvane::makeMessage(address, address, context.versionString,
                                      netmail ? config.sysopName : "All", "New Files",
                                      netmail ? 1 : 0, config.messageOption);
  message->text = corvane::createKludges(config.kludgeOption, netmail ? "" : areaName, address,
                                         address, context.versionString);
  message->text +=
      "\x01"
      "FLAGS NPD\r";
  return message;
}

}  // namespace

NewFile makeNewFile(const corvane::Config& config, const corvane::FileArea& area,
                    const TicRecord& tic) {
  NewFile f;
  f.ourAddress = area.ourAddress;
  if (config.reportOrigin) {
    f.origin[0] = tic.origin.zone;
    f.origin[1] = tic.origin.net;
    f.origin[2] = tic.origin.node;
    f.origin[3] = tic.origin.point;
  }
  f.areaName = area.name;
  f.areaDescription = area.description;
  f.fileName = tic.file;
  f.descLines = tic.ldesc.empty() ? tic.desc : tic.ldesc;
  f.size = tic.size;
  return f;
}

void freeNewFile(NewFile& record) {
  record.fileName.clear();
  record.descLines.clear();
}

bool compareNewFiles(const NewFile& a, const NewFile& b) {
  std::string areaA = corvane::lowerCopy(a.areaName), areaB = corvane::lowerCopy(b.areaName);
  if (areaA != areaB) return areaA < areaB;
  return corvane::lowerCopy(a.fileName) < corvane::lowerCopy(b.fileName);
}

std::string wrapDescLine(const std::string& line) {
  if (line.size() <= kWrapAt) return line;
  std::vector<std::string> segments;
  std::string segment;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find_first_of(" \t\r\n", pos);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(pos, end - pos);
    pos = end + 1;
    while (!word.empty()) {
      if (segment.empty() && word.size() > kSegment) {
        segments.push_back(word.substr(0, kSegment));
        word.erase(0, kSegment);
      } else if (segment.size() + word.size() <= kSegment) {
        segment += word + " ";
        word.clear();
      } else {
        segments.push_back(segment);
        segment.clear();
      }
    }
  }
  if (!segment.empty()) segments.push_back(segment);
  std::string wrapped;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) wrapped += "\r" + kIndent;
    wrapped += segments[i];
  }
  return wrapped;
}

std::string formatDescLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += kIndent;
    std::string line = lines[i];
    corvane::keepOnOneLine(line);  // a CR would start a line of its own, a kludge even
    text += wrapDescLine(line) + "\r";
  }
  return text;
}

bool newFilesReported(const RunContext& context) {
  const CommandLine& cl = context.commandLine;
  return cl.doAnnounce || (!context.config.announceArea.empty() && !cl.doAnnFile);
}

void reportNewFiles(RunContext& context, const MarkReported& markReported) {
  corvane::Config& config = context.config;
  const CommandLine& cl = context.commandLine;
  if (!newFilesReported(context)) return;
  AnnouncementRecord report;
  report.areaName = cl.doAnnounce ? cl.announceAreaArg : config.announceArea;
  std::vector<NewFile> files;
  std::string err;
  if (!context.newFiles.takeAll(&files, &err)) {
    // The files not read back stay unreported in their work records: a later run lists them.
    w_log('9', "New-files report: %s", err.c_str());
    ++context.failures;
  }
  if (files.empty()) return;
  std::stable_sort(files.begin(), files.end(), compareNewFiles);
  for (const NewFile& f : files) {
    if (!f.workRecord.empty() && std::find(report.covers.begin(), report.covers.end(),
                                           f.workRecord) == report.covers.end()) {
      report.covers.push_back(f.workRecord);
    }
  }
  bool netmail = corvane::getNetMailArea(config, report.areaName) != nullptr;
  std::vector<bool> used(files.size(), false);
  for (const corvane::Addr& address : config.addresses) {
    std::unique_ptr<corvane::Message> message;
    for (size_t i = 0; i < files.size(); ++i) {
      if (used[i] || files[i].ourAddress != &address) continue;
      if (!message) message = reportMessage(context, address, report.areaName, netmail);
      std::vector<NewFile*> block;
      for (size_t j = i; j < files.size(); ++j) {
        if (!used[j] && files[j].ourAddress == &address &&
            corvane::iequals(files[j].areaName, files[i].areaName)) {
          block.push_back(&files[j]);
          used[j] = true;
        }
      }
      message->text += areaBlock(config, block);
      for (NewFile* f : block) freeNewFile(*f);
    }
    if (message) {
      finishReport(context, *message);
      report.messages.push_back(std::move(*message));
    }
  }
  std::unique_ptr<Announcement> announcement = Announcement::record(context, std::move(report));
  if (!announcement) return;
  announcement->markCovered(context, markReported);
  announcement->deliver(context, false);
}

}  // namespace movra
