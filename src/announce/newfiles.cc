// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/newfiles.h"

#include <algorithm>
#include <ctime>

#include "announce/post.h"
#include "announce/report_templates.h"
#include "corvane/area_charset.h"
#include "corvane/charset_convert.h"
#include "corvane/config_lookup.h"
#include "corvane/log.h"
#include "corvane/message.h"
#include "corvane/strings.h"

namespace movra {
namespace {

using corvane::w_log;

// Collects the files of a run into the new-files report. makeNewFile turns a TIC into an entry in
// UTF-8; reportNewFiles later takes the entries from context.newFiles, sorts them, groups them by
// area and renders one message for each configured address that has files. All messages go into
// one announcement together with the work records they cover. It is recorded first, then the work
// records are marked, and only then is anything posted.
std::unique_ptr<corvane::Message> reportMessage(RunContext& context, const corvane::Addr& address,
                                                const std::string& areaName, bool netmail) {
  corvane::Config& config = context.config;
  auto message =
      corvane::makeMessage(address, address, context.versionString,
                           netmail ? corvane::configTextUtf8(config, config.sysopName) : "All",
                           "New Files", netmail ? 1 : 0, config.messageOption);
  message->text = corvane::createKludges(config.kludgeOption, netmail ? "" : areaName, address,
                                         address, context.versionString);
  message->text +=
      "\x01"
      "FLAGS NPD\r";
  return message;
}

// The files of `address` not used yet, area by area in the order of their first file.
std::vector<std::vector<const NewFile*>> areasFrom(const std::vector<NewFile>& files,
                                                   const corvane::Addr& address,
                                                   std::vector<bool>* used) {
  std::vector<std::vector<const NewFile*>> areas;
  for (size_t i = 0; i < files.size(); ++i) {
    // Addresses are compared as pointers, so `address` must be the very object the files point to;
    // an equal copy would match nothing.
    if ((*used)[i] || files[i].ourAddress != &address) continue;
    std::vector<const NewFile*>& block = areas.emplace_back();
    // The search goes on past files of other areas: for areas A, B, A the first block gets both
    // files of A and the second the one of B. Starting at i means that no block is empty.
    for (size_t j = i; j < files.size(); ++j) {
      if (!(*used)[j] && files[j].ourAddress == &address &&
          corvane::iequals(files[j].areaName, files[i].areaName)) {
        // The blocks point into `files`, which must not be resized or reordered while they are in
        // use.
        block.push_back(&files[j]);
        (*used)[j] = true;
      }
    }
  }
  return areas;
}

}  // namespace

NewFile makeNewFile(const corvane::Config& config, const corvane::FileArea& area,
                    const TicRecord& tic) {
  auto parts = [](const corvane::Addr& address, uint32_t(&to)[4]) {
    to[0] = address.zone;
    to[1] = address.net;
    to[2] = address.node;
    to[3] = address.point;
  };
  NewFile f;
  // The pointer is kept as it is, since areasFrom matches files by it.
  f.ourAddress = area.ourAddress;
  parts(tic.origin, f.origin);
  parts(tic.from, f.uploader);
  // A TIC without a Date: the file is dated by its arrival.
  f.date = tic.date ? tic.date : static_cast<uint32_t>(std::time(nullptr));
  // The report holds UTF-8: each text is converted once, here, from the charset it came in.
  f.areaName = corvane::configTextUtf8(config, area.name);
  f.areaDescription = corvane::configTextUtf8(config, area.description);
  const corvane::TextCharset charset = corvane::descriptionCharset(config, area);
  corvane::appendUtf8(f.fileName, tic.file, charset);
  // The long description wins when it has any line; the short one is only the fallback.
  for (const std::string& line : tic.ldesc.empty() ? tic.desc : tic.ldesc) {
    corvane::appendUtf8(f.descLines.emplace_back(), line, charset);
  }
  f.size = tic.size;
  return f;
}

// Leaves ourAddress in place, because reportNewFiles still compares it when it goes through the
// list for later addresses.
void freeNewFile(NewFile& record) {
  record.fileName.clear();
  record.descLines.clear();
}

bool compareNewFiles(const NewFile& a, const NewFile& b) {
  std::string areaA = corvane::lowerCopy(a.areaName), areaB = corvane::lowerCopy(b.areaName);
  if (areaA != areaB) return areaA < areaB;
  return corvane::lowerCopy(a.fileName) < corvane::lowerCopy(b.fileName);
}

bool newFilesReported(const RunContext& context) {
  const CommandLine& cl = context.commandLine;
  // An announce area given on the command line is enough by itself; the configured one counts only
  // when no announce file was asked for.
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
  // Stable, so files whose area and name differ only in case keep the order in which they were
  // collected.
  std::stable_sort(files.begin(), files.end(), compareNewFiles);
  for (const NewFile& f : files) {
    // Several files may name the same work record, which is listed once; files without one add
    // nothing.
    if (!f.workRecord.empty() && std::find(report.covers.begin(), report.covers.end(),
                                           f.workRecord) == report.covers.end()) {
      report.covers.push_back(f.workRecord);
    }
  }
  bool netmail = corvane::getNetMailArea(config, report.areaName) != nullptr;
  const ReportTemplate& layout = reportTemplates(context).newFiles;
  // Shared by the rounds for all addresses, so a file placed in one message cannot turn up in
  // another.
  std::vector<bool> used(files.size(), false);
  for (const corvane::Addr& address : config.addresses) {
    std::vector<std::vector<const NewFile*>> areas = areasFrom(files, address, &used);
    if (areas.empty()) continue;
    auto message = reportMessage(context, address, report.areaName, netmail);
    RenderedText body = renderNewFiles(layout, areas, config.reportOrigin != 0);
    // A cut report is logged but still goes out with the text it has.
    if (body.cut) {
      w_log('9',
            "New-files report cut at %zu bytes: the template makes far more text than the "
            "files it lists",
            body.text.size());
    }
    message->text += body.text;
    finishReport(context, *message, report.areaName);
    report.messages.push_back(std::move(*message));
    // Comes only after rendering, because the blocks in `areas` point at these entries and their
    // texts are cleared here.
    for (NewFile& f : files) {
      if (f.ourAddress == &address) freeNewFile(f);  // in the message now
    }
  }
  std::unique_ptr<Announcement> announcement = Announcement::record(context, std::move(report));
  // Without a durable record nothing may be marked or posted; the work records stay unreported.
  // The failure is already logged and counted by record().
  if (!announcement) return;
  announcement->markCovered(context, markReported);
  // No look into the base is needed: this run has just made the record, so none of its messages
  // can be there yet.
  announcement->deliver(context, false);
}

}  // namespace movra
