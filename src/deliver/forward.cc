// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/forward.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/outbound.h"
#include "corvane/own_directory.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "deliver/short_alias.h"
#include "deliver/work_record.h"
#include "msgbase/calendar.h"
#include "msgbase/durable.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "os/hardlink.h"
#include "run/durable_commit.h"

namespace movra {
namespace {

using corvane::aka2str;
using corvane::w_log;

// Chooses the links that get a file and puts it, with a TIC file about it, where each link's
// mailer finds it. chooseForwarding settles the TIC and the recipients in the work journal,
// forwardChosen walks that list, and forwardToLink serves one link through its filebox, its flow
// file or, when it is busy, busyDir. An outbound taken with openLinkOutbound is given back with
// releaseLinkOutbound. During a batch the busy files stay in the Delivery until
// releaseHeldOutbounds commits the work. After an interrupted run, hasForward finds out what is in
// place already.
const corvane::Subscriber* subscriptionOf(const corvane::FileArea& area,
                                          const corvane::Link& link) {
  for (const corvane::Subscriber& s : area.subscribers) {
    // Compared by pointer, not by address: `link` must be the configuration's own object, as a
    // copy of it would match no subscriber.
    if (s.link() == &link) return &s;
  }
  return nullptr;
}

bool sameAddress(const corvane::Addr& a, const corvane::Addr& b) {
  return corvane::addrComp(a, b) == 0;
}

// The forwarded file's absolute path: one file goes to many links in a row.
const std::string& absoluteFilePath(Delivery& delivery, const std::string& path) {
  // Only the last path is remembered, and the next call with another path overwrites the string
  // the returned reference points to, so callers use it at once.
  if (path != delivery.forwardedPath) {
    delivery.forwardedPath = path;
    delivery.forwardedAbsolutePath = corvane::absolutePath(path);
  }
  return delivery.forwardedAbsolutePath;
}

std::string ticDirectory(RunContext& context, const corvane::Link& link, bool busy) {
  const corvane::Config& config = context.config;
  if (busy) return config.busyDir;
  // separateTicDir reads link.flowFile, so the outbound must have been opened before this is asked
  // for a link that is not busy.
  return config.ticDirPerLink ? separateTicDir(link) : config.ticOutDir;
}

}  // namespace

// The cache key is `dir` as it is spelt. The stored form ends in a separator, so that a file name
// can be appended directly, and the reference stays valid while more directories are added.
const std::string& absoluteDirectory(Delivery& delivery, const std::string& dir) {
  auto found = delivery.absoluteDirectories.find(dir);
  if (found == delivery.absoluteDirectories.end()) {
    std::string absolute = corvane::absolutePath(dir);
    corvane::addTrailingSeparator(absolute);
    found = delivery.absoluteDirectories.emplace(dir, std::move(absolute)).first;
  }
  return found->second;
}

// Keyed by the address of the Link object, so the links must not move while the Delivery lives.
// Later insertions leave the returned reference valid, which forwardToLink relies on when it keeps
// the address text to its end.
const LinkNames& linkNamesOf(Delivery& delivery, const corvane::Link& link) {
  RunContext& context = delivery.context;
  auto found = delivery.linkNames.find(&link);
  if (found == delivery.linkNames.end()) {
    LinkNames names{aka2str(link.address), corvane::outboundNames(context.config, link.address)};
    found = delivery.linkNames.emplace(&link, std::move(names)).first;
  }
  return found->second;
}

// Needs the flow file name that openLinkOutbound sets; releaseLinkOutbound empties it again, so
// the directory is worked out in between.
std::string separateTicDir(const corvane::Link& link) {
  return separateTicDir(link.flowFile);
}

std::string separateTicDir(const std::string& flowFile) {
  std::string dir = flowFile;
  size_t dot = dir.find_last_of('.');
  // Only a dot in the file name starts an extension: "/out/ab.flo" gives "/out/ab.sep/", while in
  // "/out.1/ab" the dot belongs to the directory and the result is "/out.1/ab.sep/".
  if (dot != std::string::npos && dot >= corvane::directoryPart(dir).size()) dir.erase(dot);
  return dir + ".sep" + corvane::kPathSeparator;
}

void ensureDirectory(Delivery& delivery, const std::string& dir) {
  RunContext& context = delivery.context;
  if (delivery.madeDirectories.count(dir)) return;
  // A failure is not remembered, so the next file for this directory tries again; the caller
  // learns of it when its write fails.
  if (corvane::makeOwnDirectory(context.config, dir) == 0) delivery.madeDirectories.insert(dir);
}

// The first obstacle found is the one returned, and recipients logs a different line for each, so
// the order of the checks decides which reason the log shows.
ExportResult checkExport(const corvane::FileArea& area, const corvane::Link& link) {
  const corvane::Subscriber* s = subscriptionOf(area, link);
  if (!s) return ExportResult::kNotSubscribed;
  if ((link.pauseFlags & corvane::kFileEchoPause) && !area.ignorePause)
    return ExportResult::kPaused;
  // The comparison is unsigned: a negative readLevel would count as a huge one that no ordinary
  // link level reaches. Equal levels pass.
  if (static_cast<unsigned>(area.readLevel) > static_cast<unsigned>(link.level)) {
    return ExportResult::kLevel;
  }
  if (!s->canExport()) return ExportResult::kDenied;
  return ExportResult::kOk;
}

ExportResult checkImport(corvane::Config& config, const corvane::FileArea& area,
                         const corvane::Addr& address) {
  // Our own address needs no subscription: it is let through before any link is looked up.
  if (area.ourAddress && sameAddress(address, *area.ourAddress)) return ExportResult::kOk;
  corvane::Link* link = corvane::getLinkForFileArea(config, aka2str(address), area);
  // Without a link there is no subscription either, so once the next check has passed, `link` is
  // known not to be null.
  const corvane::Subscriber* s = link ? subscriptionOf(area, *link) : nullptr;
  if (!s) return ExportResult::kNotSubscribed;
  if (static_cast<unsigned>(area.writeLevel) > static_cast<unsigned>(link->level)) {
    return ExportResult::kLevel;
  }
  // The subscription's own right: -import or -noImport on the area line, else the link's
  // importDefault where its defaultRightsGroups let it apply.
  if (!s->canImport()) return ExportResult::kDenied;
  return ExportResult::kOk;
}

// An empty list gives true; outside a toss the list of received seen-by addresses is empty.
bool addrNotInList(const std::vector<corvane::Addr>& list, const corvane::Addr& address) {
  for (const corvane::Addr& a : list) {
    if (sameAddress(a, address)) return false;
  }
  return true;
}

// The number and the calendar text come from the same clock reading, so they agree: 86400 is
// written as "86400 Fri Jan 02 00:00:00 1970 UTC" in the C locale.
std::string makePathLine(const corvane::Addr& address, const std::string& versionString) {
  std::time_t now = std::time(nullptr);
  const std::tm utc = msgbase::utcTime(now);
  char calendar[64];
  std::strftime(calendar, sizeof calendar, "%a %b %d %H:%M:%S %Y", &utc);
  return corvane::strprintf("%s %lu %s UTC %s", aka2str(address).c_str(),
                            static_cast<unsigned long>(now), calendar, versionString.c_str());
}

corvane::OutboundResult openLinkOutbound(Delivery& delivery, corvane::Link& link, int flavour,
                                         int kind) {
  RunContext& context = delivery.context;
  // A held link's busy file is on disk, but this run put it there for an earlier file of the
  // batch. The names cleared by holdLinkOutbound are restored and the link counts as free.
  if (auto held = delivery.heldOutbounds.find(&link); held != delivery.heldOutbounds.end()) {
    link.flowFile = held->second.first;
    link.busyFile = held->second.second;
    return corvane::OutboundResult::kOutboundFree;
  }
  // Made with the first outbound and shared by all later ones; the process id keeps the owner
  // names of runs side by side apart.
  if (!delivery.busyMark) {
    delivery.busyMark = std::make_unique<corvane::BusyMark>(
        markDirectory(context.config) + "owner-" + std::to_string(getpid()),
        corvane::mailerDirectories(context.config));
  }
  std::string err;
  corvane::OutboundResult result = corvane::NCreateOutboundFileName(
      linkNamesOf(delivery, link).outbound, link, flavour, kind, &err, delivery.busyMark.get());
  if (result == corvane::OutboundResult::kOutboundError) {
    w_log('9', "Outbound of %s: %s", linkNamesOf(delivery, link).address.c_str(), err.c_str());
    // With both names empty, a caller that still calls releaseLinkOutbound after the error removes
    // no busy file.
    link.flowFile.clear();
    link.busyFile.clear();
  }
  return result;
}

namespace {

void removeBusyFile(Delivery& delivery, const std::string& busyFile) {
  RunContext& context = delivery.context;
  std::string err;
  // busyMark must exist by now: openLinkOutbound makes it before a link gets a busy file. A
  // failure is counted, and the caller goes on with its other links.
  if (!delivery.busyMark->release(busyFile, &err)) {
    w_log('9', "Cannot remove busy file: %s", err.c_str());
    ++context.failures;
  }
}

}  // namespace

void holdLinkOutbound(Delivery& delivery, corvane::Link& link) {
  // An empty busy file name means the link was let go already. Storing it would overwrite the
  // entry that releaseHeldOutbounds needs to remove the busy file.
  if (!link.busyFile.empty()) delivery.heldOutbounds[&link] = {link.flowFile, link.busyFile};
  link.flowFile.clear();
  link.busyFile.clear();
}

void releaseLinkOutbound(Delivery& delivery, corvane::Link& link, bool held) {
  // `held` says whether this run owns the busy file; when another process does, only the names are
  // cleared below. A link with an entry in heldOutbounds stays held whatever holdOutbounds says,
  // because its busy file is to go after the commit.
  if (held && (delivery.holdOutbounds || delivery.heldOutbounds.count(&link) > 0)) {
    holdLinkOutbound(delivery, link);
    return;
  }
  if (held && !link.busyFile.empty()) removeBusyFile(delivery, link.busyFile);  // empty: released
  link.flowFile.clear();
  link.busyFile.clear();
}

void releaseHeldOutbounds(Delivery& delivery, const std::vector<WorkJournal*>& journals) {
  RunContext& context = delivery.context;
  // From here on appendFlowLines writes straight to the flow file and links opened anew are
  // released one at a time.
  delivery.holdOutbounds = false;
  for (auto& [path, flow] : delivery.heldFlowFiles) {
    if (std::string err; flow.close(&err) != 0) {
      w_log('9', "Cannot append to flow file %s: %s", path.c_str(), err.c_str());
      ++context.failures;
    }
  }
  delivery.heldFlowFiles.clear();
  // The served lines only once the flow lines and TIC files are durable, and the busy files
  // only once those lines are: a mailer may send and remove what the lines vouch for.
  if (commitWork(context, "the forwarding")) {
    bool written = true;
    // writeServed stands before `written`, so that every journal is written even after one has
    // failed; the other way round, && would skip the rest.
    for (WorkJournal* journal : journals) written = journal->writeServed() && written;
    if (written) commitWork(context, "the forwarding");
  }
  // Released also when a commit fails: the links must not stay blocked.
  for (const auto& [link, names] : delivery.heldOutbounds) removeBusyFile(delivery, names.second);
  delivery.heldOutbounds.clear();
}

namespace {

// Writes the link's TIC file into `dir` under the name the work record chose for the link (a
// new one, noted first, when that is taken), else under a new unique name; its path, or empty
// with `err`.
std::string writeLinkTic(const std::string& dir, const std::string& text, bool fileBox,
                         const std::string& address, WorkJournal* journal, std::string* err) {
  // Without a journal the name is empty, the loop does not run and a unique name is chosen below.
  // Inside the loop a journal is therefore certain to exist.
  std::string name = journal ? journal->ticNameFor(address) : "";
  for (int attempt = 0; attempt < 100 && !name.empty(); ++attempt) {
    std::string path = dir + name + ".tic";
    // In a filebox the TIC file appears whole under its name; elsewhere it is listed in the flow
    // file only once it is whole, so an exclusive create serves.
    int written = fileBox
                      ? (msgbase::fexist(path)
                             ? 1
                             : (corvane::replaceFileContent(path, text, false, err) == 0 ? 0 : -1))
                      : corvane::writeNewFile(path, text, err);
    // 0 means written, a negative value an error that another name would not cure, and a positive
    // one that the name is taken.
    if (written == 0) return path;
    if (written < 0) return "";
    name = corvane::uniqueDosName();
    // Noted before the next attempt writes the file, so that a run killed after the write can be
    // resumed with the name that is on disk.
    journal->renameTic(address, name);
  }
  if (fileBox) {
    std::string path = corvane::makeUniqueDosFileName(dir, "tic");
    return !path.empty() && corvane::replaceFileContent(path, text, false, err) == 0 ? path : "";
  }
  return corvane::writeUniqueDosFile(dir, "tic", text, err);
}

}  // namespace

int appendFlowLines(Delivery& delivery, const corvane::Link& link, const std::string& lines,
                    std::string* err) {
  if (!delivery.holdOutbounds) return corvane::appendLines(link.flowFile, lines, err);
  // The first use of a path creates a closed AppendFile, which the next line opens. It stays open
  // for the other forwards of the batch until releaseHeldOutbounds closes it.
  corvane::AppendFile& flow = delivery.heldFlowFiles[link.flowFile];
  if (!flow.isOpen() && flow.open(link.flowFile, err) != 0) return -1;
  return flow.appendLines(lines, err);
}

namespace {

bool listed(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

std::vector<std::string> flowLines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A flow file that cannot be opened counts as one without lines, the usual case for a link with
  // nothing waiting.
  if (!file) return lines;
  std::string line;
  // Only text ended by a line feed becomes a line: "a\r\nb" gives just "a". A last line cut short
  // thus does not count as listed. `c` is an int so that EOF differs from every byte.
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  std::fclose(file);
  return lines;
}

// The whole line must match, case and leading "^" included, so callers build it exactly as
// forwardToLink writes it.
bool flowFileLists(const std::string& flowFile, const std::string& line) {
  return listed(flowLines(flowFile), line);
}

namespace {

// The TIC as the link gets it: from our address for it, to it, with its password.
void addressTo(const corvane::Link& link, TicRecord& tic) {
  // A link without ourAddress leaves tic.from as it came in, while the addressee and the password
  // are replaced for every link.
  if (link.ourAddress) tic.from = *link.ourAddress;
  tic.to = link.address;
  tic.password = link.ticPassword;
}

// The TIC as a link that takes 8.3 names only gets it, with the alias `ticName` gives.
TicRecord aliasedTic(TicRecord tic, const std::string& ticName) {
  // This must come before tic.file is overwritten with the alias. The record is a copy, so the
  // caller's keeps its long name.
  keepLongName(tic);
  tic.file = shortAliasName(ticName, tic.file);
  return tic;
}

std::string linkTicText(const TicTextParts& parts, TicRecord tic, const corvane::Link& link,
                        const std::string& ticName) {
  addressTo(link, tic);
  // The prepared parts were made from the TIC with its long name, so a TIC with an alias is
  // written out in full instead.
  return needsShortAlias(link, tic.file) ? ticText(aliasedTic(tic, ticName)) : ticText(parts, tic);
}

// The name a link gets the file under: its own, or for a link that takes 8.3 names only an
// alias after the TIC file name chosen for it, which the TIC then names in File.
struct SentName {
  std::string fileName;
  bool alias = false;
  TicRecord aliasTic;
};

SentName sentNameFor(const corvane::Link& link, const TicRecord& tic, const WorkJournal* journal,
                     const std::string& address) {
  SentName d;
  d.fileName = tic.file;
  if (!needsShortAlias(link, tic.file)) return d;
  // The journal's name comes first because forwardChosen passes that same name to hasForward,
  // which derives the alias from it again. A name made up on the next line is not noted anywhere.
  std::string ticName = journal ? journal->ticNameFor(address) : "";
  if (ticName.empty()) ticName = corvane::uniqueDosName();
  d.alias = true;
  d.aliasTic = aliasedTic(tic, ticName);
  d.fileName = d.aliasTic.file;
  return d;
}

}  // namespace

// Works from the files towards the flow line: first the TIC file, then the alias or the filebox
// copy, and the flow lines last, so that a mailer is never pointed at something not yet written. A
// failing step removes what the earlier ones made for this link. `tic` is changed in place and
// afterwards carries this link's addresses and password.
ForwardResult forwardToLink(Delivery& delivery, const std::string& filePath, TicRecord& tic,
                            corvane::Link& link, const TicTextParts* parts, WorkJournal* journal) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  addressTo(link, tic);
  corvane::OutboundResult outbound =
      openLinkOutbound(delivery, link, link.fileFlavour, corvane::kFlowFile);
  // openLinkOutbound has emptied the link's names already, so nothing is left to release.
  if (outbound == corvane::OutboundResult::kOutboundError) return ForwardResult::kNoOutbound;
  bool busy = outbound == corvane::OutboundResult::kOutboundBusy;
  // A filebox needs no flow line, so a link that has one is served even while it is busy; the
  // tests below therefore ask for `busy && !fileBox`.
  bool fileBox = corvane::needUseFileBoxForLink(config, link);
  if (fileBox && link.fileBoxDir.empty()) link.fileBoxDir = corvane::makeFileBoxName(config, link);
  const std::string dir = fileBox ? link.fileBoxDir : ticDirectory(context, link, busy);
  ensureDirectory(delivery, dir);
  const std::string& address = linkNamesOf(delivery, link).address;
  const SentName sent = sentNameFor(link, tic, journal, address);

  // A busy link's forwarding waits as a TIC file in busyDir, also for a link that gets no TIC
  // files: the retry attaches the file (under its alias) and drops the TIC then.
  std::string ticPath;
  if (!link.sendWithoutTic || (busy && !fileBox)) {
    std::string err;
    std::string text = sent.alias ? ticText(sent.aliasTic)
                       : parts    ? ticText(*parts, tic)
                                  : ticText(tic);
    ticPath = writeLinkTic(dir, text, fileBox, address, journal, &err);
    // ensureDirectory skips a directory it knows from earlier in the run, even if it has been
    // deleted since. So the directory is made directly here and the write is tried once more.
    if (ticPath.empty() && corvane::makeOwnDirectory(config, dir) == 0) {
      ticPath = writeLinkTic(dir, text, fileBox, address, journal, &err);  // the directory went
    }
    if (ticPath.empty()) {
      w_log('9', "Cannot write TIC file for %s into %s: %s", address.c_str(), dir.c_str(),
            err.c_str());
      // `!busy` tells releaseLinkOutbound whether the busy file is ours to remove; this holds for
      // each release in this method.
      releaseLinkOutbound(delivery, link, !busy);
      return ForwardResult::kFailed;
    }
  }

  ForwardResult result = busy && !fileBox ? ForwardResult::kParked : ForwardResult::kForwarded;
  // The alias lies beside the TIC file; the flow file has it removed once sent.
  const std::string aliasPath = sent.alias && !busy && !fileBox ? dir + sent.fileName : "";
  if (!aliasPath.empty() && !makeShortAlias(filePath, aliasPath)) {
    w_log('9', "File %s not found or not copyable to %s: %s", filePath.c_str(), aliasPath.c_str(),
          std::strerror(errno));
    if (!ticPath.empty()) msgbase::removeFile(ticPath);
    releaseLinkOutbound(delivery, link, !busy);
    return ForwardResult::kFailed;
  }
  if (fileBox) {
    std::string target = link.fileBoxDir + sent.fileName;
    // A hard link spares copying the data but cannot cross file systems, so a copy is the second
    // choice.
    if (makeHardLink(filePath, target)) {
      msgbase::noteWritten(target);
      w_log('S', "Linked: %s", filePath.c_str());
      w_log('S', "    to: %s", target.c_str());
    } else if (std::string err; corvane::copy_file(filePath, target, &err) == 0) {
      w_log('S', "Copied: %s", filePath.c_str());
      w_log('S', "    to: %s", target.c_str());
    } else {
      w_log('9', "File %s not found or not copyable: %s", filePath.c_str(), err.c_str());
      // A TIC file without its file would be fetched alone, and the file is sent again later.
      if (!ticPath.empty()) msgbase::removeFile(ticPath);
      releaseLinkOutbound(delivery, link, !busy);
      return ForwardResult::kFailed;
    }
  } else if (!busy) {
    // "^" has the mailer delete a file once it is sent. The alias and the TIC file exist for this
    // link alone and get it; the file itself does not, as other links may need it. Typical lines
    // are "/files/a.zip" and "^/out/0a1b2c3d.tic", appended in one go.
    std::string lines = (aliasPath.empty() ? absoluteFilePath(delivery, filePath)
                                           : "^" + corvane::absolutePath(aliasPath)) +
                        "\n";
    if (!ticPath.empty()) {
      lines +=
          "^" + absoluteDirectory(delivery, dir) + corvane::GetFilenameFromPathname(ticPath) + "\n";
    }
    std::string err;
    if (appendFlowLines(delivery, link, lines, &err) != 0) {
      // The TIC file waits in busyDir, so that a later run attaches it again.
      w_log('9', "Cannot append to flow file %s: %s", link.flowFile.c_str(), err.c_str());
      std::string parkedPath = config.busyDir + corvane::GetFilenameFromPathname(ticPath);
      // Only a TIC file can wait in busyDir: without one, or when the move fails, nothing is left
      // to retry from and the result is kFailed instead of kDeferred.
      bool parked = !ticPath.empty() && corvane::makeOwnDirectory(config, config.busyDir) == 0 &&
                    corvane::move_file(ticPath, parkedPath) == 0;
      if (!parked && !ticPath.empty()) msgbase::removeFile(ticPath);
      if (!aliasPath.empty()) msgbase::removeFile(aliasPath);  // the retry makes it again
      releaseLinkOutbound(delivery, link, !busy);
      if (!parked) return ForwardResult::kFailed;
      // The queue entry below must name the place where the TIC file lies now.
      ticPath = parkedPath;
      result = ForwardResult::kDeferred;
    }
  }
  // Never noted before the flow line is durable: outside a batch nothing writes the line, and
  // a later run that finds the record looks in the outbound instead.
  if (journal) journal->servedLater(address);
  if (!ticPath.empty()) {
    // Parked and deferred forwardings both lie in busyDir and share kParked; a filebox is asked
    // for first because its result is kForwarded too.
    QueuedPlace place = fileBox                               ? QueuedPlace::kFileBox
                        : result == ForwardResult::kForwarded ? QueuedPlace::kOutbound
                                                              : QueuedPlace::kParked;
    delivery.queuedTics.note(tic.area, {ticPath, tic.file, sent.fileName, address, place});
  }
  if (result == ForwardResult::kParked) {
    w_log('7', "Link %s is busy (%s): forwarding of %s waits in %s", address.c_str(),
          link.busyFile.c_str(), tic.file.c_str(), ticPath.c_str());
  } else if (result == ForwardResult::kForwarded) {
    // Only files the link can fetch now are counted; parked and deferred ones are not.
    ++delivery.forwarded;
    if (ticPath.empty()) {
      w_log('7', "Forwarding %s for %s", tic.file.c_str(), address.c_str());
    } else {
      w_log('7', "Forwarding %s with tic %s for %s", tic.file.c_str(),
            corvane::GetFilenameFromPathname(ticPath).c_str(), address.c_str());
    }
  }
  // Released after the logging, because this clears link.busyFile, which the message for a busy
  // link prints.
  releaseLinkOutbound(delivery, link, !busy);
  return result;
}

namespace {

// Whether the TIC file at `path` is whole: not empty, no NUL byte, a line end at its end.
bool wholeTic(const std::string& path) {
  std::string content;
  if (corvane::readRegularEntry(path, 1 << 20, &content, nullptr) != 0) return false;
  // "File a.zip\n" passes, while "File a.zi" without its line end does not. A file that cannot be
  // read counts as not whole as well, so keepListedTic writes it again.
  return !content.empty() && content.back() == '\n' && content.find('\0') == std::string::npos;
}

// A listed TIC file is what the link gets: written again where it is not whole.
bool keepListedTic(const std::string& path, const std::string& text) {
  if (wholeTic(path)) return true;
  std::string err;
  if (corvane::replaceFileContent(path, text, false, &err) == 0) {
    w_log('6', "Wrote again TIC file %s that an interrupted run left cut short", path.c_str());
    return true;
  }
  w_log('9', "Cannot write again TIC file %s: %s", path.c_str(), err.c_str());
  // hasForward hands this on as no forward found, and forwardChosen then forwards to the link
  // anew.
  return false;
}

}  // namespace

// Looks where forwardToLink may have left this forward: busyDir, then the filebox or the flow
// file. It is more than a question: a listed TIC file that is cut short is repaired, and remains
// of an unfinished forward are deleted, so that the new one finds its TIC name free.
bool hasForward(RunContext& context, corvane::Link& link, const std::string& ticName,
                const std::string& filePath, const std::string& fileName,
                const std::string& ticText) {
  corvane::Config& config = context.config;
  std::string parked = config.busyDir + ticName + ".tic";
  // With an empty name the path would be just ".tic" in busyDir, which belongs to no forward.
  if (!ticName.empty() && msgbase::fexist(parked)) {
    msgbase::removeFile(parked);  // it may be cut short: it is written again
    return false;
  }
  const bool alias = needsShortAlias(link, fileName);
  const std::string sentName = alias ? shortAliasName(ticName, fileName) : fileName;
  if (corvane::needUseFileBoxForLink(config, link)) {
    if (link.fileBoxDir.empty()) link.fileBoxDir = corvane::makeFileBoxName(config, link);
    std::string tic = link.fileBoxDir + ticName + ".tic";
    // Without a TIC file nothing in the filebox shows which forward put the file there, so it is
    // sent again.
    if (link.sendWithoutTic || !msgbase::fexist(tic)) return false;
    // The TIC file is written before the file itself, so both together mean the forward got
    // through; a TIC file alone means it stopped in between.
    if (msgbase::fexist(link.fileBoxDir + sentName)) return keepListedTic(tic, ticText);
    msgbase::removeFile(tic);
    return false;
  }
  // The link is not opened here, so link.flowFile may be empty. The name is worked out from the
  // address instead, and the string form of separateTicDir is used with it.
  std::string flowFile = corvane::flowFileName(config, link.address, link.fileFlavour);
  std::vector<std::string> lines = flowLines(flowFile);
  const std::string ticDir = config.ticDirPerLink ? separateTicDir(flowFile) : config.ticOutDir;
  const std::string fileLine =
      alias ? "^" + corvane::absolutePath(ticDir + sentName) : corvane::absolutePath(filePath);
  if (link.sendWithoutTic) return listed(lines, fileLine);
  std::string tic = ticDir + ticName + ".tic";
  // The TIC line is enough evidence, since forwardToLink appends it together with the file's line.
  // Its name was chosen for this link's forward, whereas the file's line could stem from another
  // one.
  if (listed(lines, "^" + corvane::absolutePath(tic))) return keepListedTic(tic, ticText);
  msgbase::removeFile(tic);  // written, perhaps not whole, and never listed
  return false;
}

namespace {

// The links of the area that get the file, in subscription order, with a log line for each
// subscriber refused.
std::vector<corvane::Link*> recipients(const corvane::FileArea& area, const TicRecord& tic,
                                       bool toss, const corvane::Addr& keptFrom,
                                       const corvane::Addr& keptTo,
                                       const std::vector<corvane::Addr>& receivedSeenby) {
  std::vector<corvane::Link*> links;
  for (const corvane::Subscriber& s : area.subscribers) {
    corvane::Link& link = *s.link();
    const corvane::Addr& a = link.address;
    // The sender, the addressee and the origin of the TIC are passed over without a log line, as
    // they are no refused subscribers.
    if (sameAddress(a, keptFrom) || sameAddress(a, keptTo) || sameAddress(a, tic.origin)) continue;
    // Each `continue` inside the switch goes on to the next subscriber. kNotSubscribed cannot come
    // up, as the links are taken from the area's own subscribers.
    switch (checkExport(area, link)) {
      case ExportResult::kPaused:
        w_log('7', "Link %s paused", aka2str(a).c_str());
        continue;
      case ExportResult::kLevel:
        w_log('7', "Link %s no access level", aka2str(a).c_str());
        continue;
      case ExportResult::kDenied:
        w_log('7', "Not export to link %s", aka2str(a).c_str());
        continue;
      default:
        break;
    }
    // Tested against the list as it was received: tic.seenby has been extended with the new
    // recipients by now and would rule them all out.
    if (toss && !addrNotInList(receivedSeenby, a)) {
      w_log('7', "File %s already seenby %s", tic.file.c_str(), aka2str(a).c_str());
      continue;
    }
    links.push_back(&link);
  }
  return links;
}

}  // namespace

ForwardResult forwardChosen(Delivery& delivery, WorkJournal& journal,
                            const std::string& forwardPath, bool checkOutbound) {
  RunContext& context = delivery.context;
  TicRecord& tic = journal.record().forwarded;
  ForwardResult worst = ForwardResult::kForwarded;
  // Made once for all links: between them forwardToLink changes only the sender, the addressee and
  // the password of `tic`.
  const TicTextParts parts = ticTextParts(tic);
  // The loop runs over a copy, so it does not depend on what the journal calls inside it do to
  // linkOrder.
  for (const std::string& address : std::vector<std::string>(journal.record().linkOrder)) {
    const WorkRecord::LinkWork& work = journal.record().links[address];
    if (work.served) continue;
    corvane::Link* link = corvane::getLink(context.config, address);
    if (!link) {
      w_log('9', "Link %s is not configured any more: %s is not sent to it", address.c_str(),
            tic.file.c_str());
      // Marked as served although nothing was sent, so that a later run does not come back to a
      // link that is gone.
      journal.served(address);
      continue;
    }
    if (checkOutbound && hasForward(context, *link, work.ticName, forwardPath, tic.file,
                                    linkTicText(parts, tic, *link, work.ticName))) {
      journal.served(address);
      continue;
    }
    // The order in which ForwardResult declares its values decides which one counts as worst, so a
    // new value must be placed with care. The loop goes on after a failure, and one link does not
    // hold up the others.
    worst = std::max(worst, forwardToLink(delivery, forwardPath, tic, *link, &parts, &journal));
  }
  return worst;
}

bool chooseForwarding(Delivery& delivery, ForwardMode mode, const corvane::FileArea& area,
                      const TicRecord& accepted, WorkJournal& journal) {
  RunContext& context = delivery.context;
  TicRecord tic = accepted;
  bool toss = mode == ForwardMode::kToss;
  // In a toss a single subscriber adds no path line, as it may be the very link the file came
  // from; otherwise one subscriber is enough.
  size_t needed = toss ? 2 : 1;
  if (area.subscribers.size() >= needed && area.ourAddress) {
    tic.path.push_back(makePathLine(*area.ourAddress, context.versionString));
  }
  const corvane::Addr keptFrom = tic.from;
  const corvane::Addr keptTo = tic.to;
  // Saved before the loop below extends tic.seenby. If A is in the received list and A, B and C
  // subscribe, the TIC goes out naming all three, while recipients still sees only A and lets B
  // and C have the file.
  const std::vector<corvane::Addr> receivedSeenby =
      toss ? tic.seenby : std::vector<corvane::Addr>();

  for (const corvane::Subscriber& s : area.subscribers) {
    const corvane::Addr& a = s.link()->address;
    bool skip = sameAddress(a, tic.from) || sameAddress(a, tic.origin) ||
                (toss && (sameAddress(a, tic.to) || !addrNotInList(tic.seenby, a)));
    // Rights are not looked at yet, so subscribers that recipients refuses, such as paused ones,
    // are added too.
    if (!skip) tic.seenby.push_back(a);
  }
  std::vector<corvane::Link*> links = recipients(area, tic, toss, keptFrom, keptTo, receivedSeenby);
  std::vector<std::string> addresses;
  // The journal gets address texts in subscription order, and forwardChosen turns each back into a
  // link with getLink.
  for (const corvane::Link* link : links) addresses.push_back(linkNamesOf(delivery, *link).address);
  // Done before the journal takes the TIC, so that a resumed run works from a record holding the
  // long name.
  keepLongName(tic);
  return journal.chooseLinks(tic, addresses);
}

}  // namespace movra
