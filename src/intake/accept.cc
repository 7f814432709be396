// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "intake/accept.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "areas/autocreate.h"
#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/passing_error.h"
#include "corvane/paths.h"
#include "corvane/plain_name.h"
#include "corvane/strings.h"
#include "deliver/forward.h"
#include "deliver/pass_on.h"
#include "deliver/place.h"
#include "deliver/savetic.h"
#include "deliver/work_record.h"
#include "descr/descr.h"
#include "dupe/dupe_base.h"
#include "gate/scan_hook.h"
#include "gate/space_guard.h"
#include "intake/inbound_names.h"
#include "intake/received_file.h"
#include "intake/toss_batch.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "names/name_case.h"
#include "os/hidden.h"

namespace movra {
namespace {

namespace fs = std::filesystem;
using corvane::aka2str;
using corvane::w_log;

std::string directoryOf(const std::string& path) {
  return std::string(corvane::directoryPart(path));
}

// Why a TIC file for one of our areas cannot be handled at all, or empty; the file, when it is
// there, is left open in `received`.
std::string unusable(const corvane::Config& config, const TicRecord& tic, const std::string& dir,
                     ReceivedFile* received) {
  if (std::string why = unusableFile(tic, dir, received); !why.empty()) return why;
  if (std::string why = corvane::plainNameError(tic.lfile); !tic.lfile.empty() && !why.empty()) {
    return "Lfile \"" + corvane::clipForLog(tic.lfile) + "\" is not a plain file name: " + why;
  }
  if (tic.area.empty()) return "no Area line";
  if (isDescriptionFileName(config, tic.file)) {
    return "File \"" + tic.file + "\" would replace the area's description file";
  }
  if (!tic.replaces.empty()) {
    const std::string mask = tic.replaces.substr(tic.replaces.find_last_of("\\/") + 1);
    if (std::string why = corvane::plainNameError(mask, corvane::NameKind::kMask); !why.empty()) {
      return "Replaces \"" + corvane::clipForLog(tic.replaces) + "\" is no file mask: " + why;
    }
  }
  return "";
}

bool passwordsMatch(const std::string& offered, const std::string& expected) {
  return offered.empty() == expected.empty() &&
         (offered.empty() || corvane::iequals(offered, expected));
}

uint32_t crcOf(const std::string& path) {
  bool ok = false;
  uint32_t crc = corvane::filecrc32(path, &ok);
  return ok ? crc : 0;
}

// A mailer that found a file of the same name keeps the new one under a neighbouring name
// (FILE.ZI0 beside FILE.ZIP). The neighbour of `path` in `inbound` with the declared size and
// CRC, or "".
std::string declaredNeighbour(const std::string& path, const TicRecord& tic,
                              InboundNames& inbound) {
  std::string dir = directoryOf(path);
  std::string name = corvane::GetFilenameFromPathname(path);
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return "";
  for (const std::string& entry :
       inbound.beginningWith(std::string_view(name).substr(0, dot + 1))) {
    if (entry == name) continue;
    std::error_code sizeError;
    if (fs::file_size(dir + entry, sizeError) != tic.size || sizeError) continue;
    if (crcOf(dir + entry) == tic.crc) return dir + entry;
  }
  return "";
}

// The received file has the wrong CRC: it changes names with its neighbour when the neighbour is
// the declared file.
TicResult exchangeWithNeighbour(const std::string& path, const TicRecord& tic, uint32_t actualCrc,
                                InboundNames& inbound) {
  std::string candidate = declaredNeighbour(path, tic, inbound);
  if (candidate.empty()) {
    w_log('9', "Wrong CRC for file %s - in tic:%08lx, need:%08lx", tic.file.c_str(),
          static_cast<unsigned long>(tic.crc), static_cast<unsigned long>(actualCrc));
    return TicResult::kBad;
  }
  std::string third = corvane::makeUniqueDosFileName(directoryOf(path), "tmp");
  if (std::rename(path.c_str(), third.c_str()) != 0) {
    w_log('9', "Can't file %s rename to %s", path.c_str(), third.c_str());
    return TicResult::kBad;
  }
  if (std::rename(candidate.c_str(), path.c_str()) != 0) {
    w_log('9', "Can't file %s rename to %s", candidate.c_str(), path.c_str());
    return TicResult::kBad;
  }
  if (std::rename(third.c_str(), candidate.c_str()) != 0) msgbase::removeFile(third);
  return TicResult::kDone;
}

// The declared file under the long name of the TIC file (a mailer that takes long names kept
// the file under it), when it has the declared size and CRC; else "".
std::string declaredLongName(const std::string& path, const TicRecord& tic) {
  if (tic.lfile.empty() || corvane::iequals(tic.lfile, tic.file)) return "";
  std::string candidate = directoryOf(path) + tic.lfile;
  if (!msgbase::fexist(candidate) && !corvane::adaptcase(candidate)) return "";
  std::error_code ec;
  if (fs::file_size(candidate, ec) != tic.size || ec || crcOf(candidate) != tic.crc) return "";
  return candidate;
}

// The named file is missing because the mailer kept the long name, or because an earlier file
// of that name took it and left: the declared file waits under its long or a neighbouring name
// and takes the name now. True when it did.
bool takeNameFromNeighbour(const std::string& path, const TicRecord& tic, InboundNames& inbound) {
  std::string candidate = declaredLongName(path, tic);
  if (candidate.empty()) candidate = declaredNeighbour(path, tic, inbound);
  if (candidate.empty()) return false;
  if (std::rename(candidate.c_str(), path.c_str()) != 0) {
    w_log('9', "Can't file %s rename to %s", candidate.c_str(), path.c_str());
    return false;
  }
  w_log('6', "File %s arrived as %s, renamed", tic.file.c_str(),
        corvane::GetFilenameFromPathname(candidate).c_str());
  return true;
}

// The file of an interrupted run: already placed (same name, size and CRC) while its TIC file
// stayed behind.
bool alreadyPlaced(RunContext& context, const TicRecord& tic) {
  corvane::Config& config = context.config;
  corvane::FileArea* area = corvane::getFileArea(config, tic.area);
  if (!area) return false;
  std::string name = tic.file;
  applyNameCase(config, name);
  std::string placed = (area->passthrough ? config.passFileAreaDir : area->directory) + name;
  std::error_code ec;
  if (!msgbase::fexist(placed) || fs::file_size(placed, ec) != tic.size || ec) return false;
  return area->skipCrc || crcOf(placed) == tic.crc;
}

// The file's key in the dupe base, when the toss keeps one.
std::optional<uint64_t> dupeKeyOf(Toss& toss, const corvane::FileArea& area, const TicRecord& tic) {
  if (!toss.dupeBase) return std::nullopt;
  return toss.dupeBase->keyOf(area.name, tic.file, tic.size, tic.crc);
}

bool isDupe(Toss& toss, uint64_t key, const corvane::FileArea& area, const TicRecord& tic) {
  if (!toss.dupeBase->contains(key, std::time(nullptr))) return false;
  w_log('6', "Dupe: file %s of filearea %s from %s (orig %s) was tossed before", tic.file.c_str(),
        area.name.c_str(), aka2str(tic.from).c_str(), aka2str(tic.origin).c_str());
  return true;
}

void rememberTossed(Toss& toss, uint64_t key, const TicRecord& tic) {
  std::string err;
  if (!toss.dupeBase->add(key, std::time(nullptr), &err)) {
    w_log('9', "Cannot record %s in the dupe base: %s", tic.file.c_str(), err.c_str());
  }
}

// A TIC file's fate once a step has decided it (TicResult::kSec, TicResult::kBad, ...); empty while
// the checks go on.
using Verdict = std::optional<TicResult>;

// Logs why the TIC file is refused: TicResult::kBad. A file that could not be read for a reason
// that may pass (`mayPass`) is no reason to refuse it: the TIC file waits for a later run, and the
// run counts a failure.
TicResult refuse(RunContext& context, const std::string& ticPath, const std::string& why,
                 bool mayPass = false) {
  if (mayPass) {
    w_log('9', "TIC file %s waits for a later run: %s", ticPath.c_str(), why.c_str());
    ++context.failures;
    return TicResult::kWait;
  }
  w_log('9', "TIC file %s refused: %s", ticPath.c_str(), why.c_str());
  return TicResult::kBad;
}

// Reads the TIC file into `tic` and logs what it names; TicResult::kHeldBack, before anything is
// logged, when a file of its name waits in the batch.
Verdict readAndLog(RunContext& context, const TossBatch& batch, const std::string& ticPath,
                   TicRecord* tic) {
  const bool read = readTic(context.config, ticPath, tic);
  const int errnum = errno;
  if (read && (batch.holds(tic->file) || batch.holdsMatch(tic->replaces)))
    return TicResult::kHeldBack;
  w_log('6', "Processing Tic-File %s", ticPath.c_str());
  if (!read) return refuse(context, ticPath, "it cannot be read", corvane::isPassingError(errnum));
  w_log('6', "File: %s size: %lld area: %s from: %s orig: %u:%u/%u.%u",
        corvane::clipForLog(tic->file).c_str(), static_cast<long long>(tic->size),
        corvane::clipForLog(tic->area).c_str(), aka2str(tic->from).c_str(), tic->origin.zone,
        tic->origin.net, tic->origin.node, tic->origin.point);
  return std::nullopt;
}

// A TIC file addressed to another node: its pass-on joins the batch when its file name is usable
// and the addressee takes foreign TICs from this inbound (`mode`); TicResult::kNtu when it does
// not.
TicResult passOnForeign(Toss& toss, TossBatch& batch, const std::string& ticPath, TicRecord& tic,
                        InboundMode mode) {
  RunContext& context = toss.delivery.context;
  ReceivedFile file;
  if (std::string why = unusableFile(tic, directoryOf(ticPath), &file); !why.empty()) {
    return refuse(context, ticPath, why, file.mayPass());
  }
  corvane::Link* to = corvane::getLinkFromAddr(context.config, tic.to);
  bool allowed = to && (to->forwardForeignTics == 1 ||
                        (to->forwardForeignTics == 2 &&
                         (mode == InboundMode::kLocal || mode == InboundMode::kProtected)));
  if (!allowed) {
    w_log('9', "Tic File adressed to %s, not to us", aka2str(tic.to).c_str());
    return TicResult::kNtu;
  }
  std::unique_ptr<WorkJournal> journal;
  TicResult result = recordPassOn(toss.delivery, ticPath, tic, *to, &journal);
  if (result == TicResult::kPending)
    batch.add({std::move(journal), nullptr, ticPath, std::nullopt, to});
  return result;
}

// The sending link, known and with the right password.
Verdict checkSender(corvane::Config& config, const TicRecord& tic, corvane::Link** sender) {
  corvane::Link* link = corvane::getLinkFromAddr(config, tic.from);
  if (!link) {
    w_log('9', "Link for Tic From Adress '%s' not found", aka2str(tic.from).c_str());
    return TicResult::kSec;
  }
  if (!passwordsMatch(tic.password, link->ticPassword)) {
    w_log('9', "Wrong Password from %s", aka2str(tic.from).c_str());
    return TicResult::kSec;
  }
  *sender = link;
  return std::nullopt;
}

// The names the TIC file gives are usable on this node; the file, when it is there, is opened.
Verdict checkUsable(RunContext& context, const std::string& ticPath, const TicRecord& tic,
                    ReceivedFile* received) {
  if (std::string why = unusable(context.config, tic, directoryOf(ticPath), received);
      !why.empty()) {
    return refuse(context, ticPath, why, received->mayPass());
  }
  return std::nullopt;
}

// The file beside the TIC file, open in its on-disk spelling, received completely; otherwise
// the TIC file waits, or goes when the file is placed already or the link wants it so.
Verdict locateFile(RunContext& context, InboundNames& inbound, const std::string& ticPath,
                   const corvane::Link& link, TicRecord& tic, ReceivedFile* received) {
  const std::string filePath =
      received->isOpen() ? received->path() : directoryOf(ticPath) + tic.file;
  tic.file = corvane::GetFilenameFromPathname(filePath);
  if (!received->isOpen() && takeNameFromNeighbour(filePath, tic, inbound) &&
      !received->open(filePath)) {
    return refuse(context, ticPath, received->error(), received->mayPass());
  }
  if (!received->isOpen()) {
    if (alreadyPlaced(context, tic)) {
      w_log('6', "File %s is already in filearea %s (an interrupted run), remove its TIC",
            tic.file.c_str(), tic.area.c_str());
      return TicResult::kDone;
    }
    if (link.dropUnreceivedTics) {
      w_log('6', "File %s from filearea %s not received, remove his TIC", tic.file.c_str(),
            tic.area.c_str());
      return TicResult::kDone;
    }
    w_log('6', "File %s from filearea %s not received, wait", tic.file.c_str(), tic.area.c_str());
    return TicResult::kWait;
  }
  if (hasHiddenMark(filePath)) {
    w_log('6', "File %s from filearea %s not completely received, wait", tic.file.c_str(),
          tic.area.c_str());
    return TicResult::kWait;
  }
  return std::nullopt;
}

// The area the TIC file names, created when the link may create areas.
Verdict findArea(RunContext& context, const corvane::Link& link, TicRecord& tic,
                 corvane::FileArea** found) {
  corvane::Config& config = context.config;
  corvane::FileArea* area = corvane::getFileArea(config, tic.area);
  if (!area && link.autoCreate) {
    const AutoCreateResult created =
        autoCreateArea(context, tic.area, tic.areadesc, tic.from, nullptr);
    if (created == AutoCreateResult::kAreaNotWritten) {
      ++context.failures;
      return TicResult::kWait;  // a later run creates it
    }
    // Put aside below: no later toss would do better, and waiting would fail every one.
    if (created == AutoCreateResult::kAreaNoDirectory) ++context.failures;
    area = corvane::getFileArea(config, tic.area);
  }
  if (!area) {
    w_log('9', "Cannot open or create File Area %s", tic.area.c_str());
    if (!context.commandLine.quiet) {
      std::fprintf(stderr, "Cannot open or create File Area %s !\n", tic.area.c_str());
    }
    return TicResult::kAcs;
  }
  if (tic.areadesc.empty() && !area->description.empty()) tic.areadesc = area->description;
  *found = area;
  return std::nullopt;
}

// The file's content as the TIC file describes it: a size above zero (a mailer may create the
// file before it writes it: an empty file waits, whatever its CRC) and its CRC (a neighbour of
// the right CRC is taken instead).
// The size is the one the CRC was taken over. The file is closed afterwards.
Verdict checkContent(RunContext& context, InboundNames& inbound, const std::string& ticPath,
                     const corvane::FileArea& area, ReceivedFile& received, TicRecord& tic) {
  auto zeroSize = [&]() {
    w_log('6', "File %s from filearea %s has zero size", tic.file.c_str(), tic.area.c_str());
    return TicResult::kWait;
  };
  if (received.size() == 0) return zeroSize();
  uint64_t size = received.size();
  uint32_t crc = 0;
  if (!area.skipCrc && !received.checksum(&crc, &size)) {
    if (received.mayPass()) return refuse(context, ticPath, received.error(), true);
    crc = 0;  // unreadable: no CRC matches
    size = received.size();
  }
  received.close();
  if (!area.skipCrc && crc != tic.crc) {
    TicResult exchanged = exchangeWithNeighbour(received.path(), tic, crc, inbound);
    if (exchanged != TicResult::kDone) return exchanged;
    // The declared file has the name now.
    size = received.open(received.path()) ? received.size() : 0;
    received.close();
  }
  tic.size = size;
  if (tic.size == 0) return zeroSize();
  return std::nullopt;
}

// The link may send into the area.
Verdict checkImportRights(corvane::Config& config, const corvane::FileArea& area,
                          const corvane::Link& link, const TicRecord& tic) {
  switch (checkImport(config, area, tic.from)) {
    case ExportResult::kLevel:
      w_log('9', "Link %s no access level", aka2str(link.address).c_str());
      return TicResult::kBad;
    case ExportResult::kDenied:
      w_log('9', "Not import from link %s", aka2str(link.address).c_str());
      return TicResult::kBad;
    case ExportResult::kNotSubscribed:
      w_log('9', "Link %s not subscribed to File Area %s", aka2str(tic.from).c_str(),
            tic.area.c_str());
      return TicResult::kBad;
    default:
      break;
  }
  return std::nullopt;
}

// The area's scan command passes the file; one it refuses goes to quarantine with its TIC
// file, and when the command fails the TIC file waits for a later run.
Verdict passScan(RunContext& context, const std::string& ticPath, const corvane::FileArea& area,
                 const std::string& filePath) {
  const std::string& command = scanCommandFor(context.config, area);
  if (command.empty()) return std::nullopt;
  const ScanOutcome outcome = scanFile(context.config, command, filePath);
  switch (outcome.verdict) {
    case ScanOutcome::Verdict::kClean:
      return std::nullopt;
    case ScanOutcome::Verdict::kFailed:
      return refuse(context, ticPath, outcome.why, true);
    case ScanOutcome::Verdict::kRefused:
      break;
  }
  std::string err;
  const std::string where = quarantine(context.config, ticPath, filePath, outcome, &err);
  if (where.empty()) return refuse(context, ticPath, "cannot be quarantined: " + err, true);
  w_log('9', "File %s refused by the scan command (exit code %d): quarantined in %s",
        filePath.c_str(), outcome.exitCode, fs::path(where).parent_path().string().c_str());
  return TicResult::kQuarantined;
}

// The file fits on the file systems it goes to, with minFreeSpace left there; else the TIC
// file waits, which the run's log tells once.
Verdict checkSpace(Toss& toss, TossBatch& batch, const std::string& ticPath,
                   const corvane::FileArea& area, const TicRecord& tic) {
  RunContext& context = toss.delivery.context;
  const std::string& areaDir = area.passthrough ? context.config.passFileAreaDir : area.directory;
  SpaceShortfall s;
  if (batch.space().claim(context.config, directoryOf(ticPath), areaDir, tic.size, &s)) {
    return std::nullopt;
  }
  if (toss.counts.waitingForSpace++ == 0) {
    w_log('9', "Free space on %s is %s, %s must stay free: TIC files wait", s.directory.c_str(),
          spaceText(s.available).c_str(), spaceText(s.minimum).c_str());
  }
  return TicResult::kWait;
}

// A file not seen before that fits and that its scan command passes gets its work record and joins
// the batch, which places it and forwards it to the subscribers; its TIC file is saved.
TicResult recordInBatch(Toss& toss, TossBatch& batch, const std::string& ticPath,
                        corvane::FileArea& area, TicRecord& tic, const std::string& filePath) {
  RunContext& context = toss.delivery.context;
  std::optional<uint64_t> dupeKey = dupeKeyOf(toss, area, tic);
  if (dupeKey && isDupe(toss, *dupeKey, area, tic)) return TicResult::kDup;
  if (Verdict v = checkSpace(toss, batch, ticPath, area, tic)) return *v;
  if (Verdict v = passScan(context, ticPath, area, filePath)) return *v;
  std::unique_ptr<WorkJournal> journal;
  TicResult result =
      recordDistribution(toss.delivery, ForwardMode::kToss, area, tic, filePath, ticPath, &journal);
  if (result != TicResult::kDone) {
    saveTic(context.config, ticPath, tic, &area);
    return result;
  }
  batch.add({std::move(journal), &area, ticPath, dupeKey});
  return TicResult::kPending;
}

}  // namespace

std::string unusableFile(const TicRecord& tic, const std::string& dir, ReceivedFile* received) {
  if (tic.file.empty()) return "no File line";
  if (std::string why = corvane::plainNameError(tic.file); !why.empty()) {
    return "File \"" + corvane::clipForLog(tic.file) + "\" is not a plain file name: " + why;
  }
  ReceivedFile own;
  ReceivedFile& file = received ? *received : own;
  std::string path = dir + tic.file;
  if (!file.open(path) && file.missing() && corvane::adaptcase(path)) file.open(path);
  return file.isOpen() || file.missing() ? "" : file.error();
}

TicResult acceptTic(Toss& toss, TossBatch& batch, InboundNames& inbound, const std::string& ticPath,
                    InboundMode mode) {
  RunContext& context = toss.delivery.context;
  corvane::Config& config = context.config;
  TicRecord tic;
  if (Verdict v = readAndLog(context, batch, ticPath, &tic)) return *v;
  if (tic.to.zone != 0 && !corvane::isOurAka(config, tic.to)) {
    return passOnForeign(toss, batch, ticPath, tic, mode);
  }
  corvane::Link* link = nullptr;
  if (Verdict v = checkSender(config, tic, &link)) return *v;
  ReceivedFile received;
  if (Verdict v = checkUsable(context, ticPath, tic, &received)) return *v;
  if (Verdict v = locateFile(context, inbound, ticPath, *link, tic, &received)) return *v;
  corvane::FileArea* area = nullptr;
  if (Verdict v = findArea(context, *link, tic, &area)) return *v;
  if (Verdict v = checkContent(context, inbound, ticPath, *area, received, tic)) return *v;
  if (Verdict v = checkImportRights(config, *area, *link, tic)) return *v;
  return recordInBatch(toss, batch, ticPath, *area, tic, received.path());
}

TicResult placeReceivedFile(Toss& toss, PendingFile& file) {
  RunContext& context = toss.delivery.context;
  TicResult result = prepareDistribution(toss.delivery, *file.journal, *file.area);
  // Else its record saves it.
  if (result != TicResult::kDone)
    saveTic(context.config, file.ticPath, file.journal->record().tic, file.area);
  return result;
}

TicResult forwardReceivedFile(Toss& toss, PendingFile& file) {
  TicResult result = completeDistribution(toss.delivery, *file.journal, *file.area);
  ++toss.counts.tossed;
  if (file.dupeKey) rememberTossed(toss, *file.dupeKey, file.journal->record().tic);
  return result;
}

}  // namespace movra
