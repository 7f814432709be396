// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "hatch/hatch.h"

#include <cstdio>
#include <filesystem>

#include "corvane/charset.h"
#include "corvane/config_lookup.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/plain_name.h"
#include "corvane/strings.h"
#include "deliver/place.h"
#include "descr/descr.h"
#include "gate/scan_hook.h"
#include "msgbase/file_system.h"
#include "names/name_case.h"

namespace movra {
namespace {

// Whether this run's start-up finished an interrupted hatch of this very file into the area.
bool takenUpAtStart(const Delivery& delivery, const std::string& source,
                    const corvane::FileArea& area, const TicRecord& tic) {
  // Path, area (in any case), size and CRC must all agree, so a file whose content changed since
  // then is hatched anew under the same path.
  for (const Delivery::TakenUpHatch& hatch : delivery.takenUpHatches) {
    if (hatch.source == source && corvane::iequals(hatch.area, area.name) &&
        hatch.size == tic.size && hatch.crc == tic.crc) {
      return true;
    }
  }
  return false;
}

// The area's scan command passes the file, when hatched files are scanned; one it refuses or
// cannot judge is not hatched, and the run counts a failure.
bool passesScan(RunContext& context, const std::string& path, const corvane::FileArea& area) {
  const std::string& command = scanCommandFor(context.config, area);
  if (!context.config.scanHatched || command.empty()) return true;
  const ScanOutcome outcome = scanFile(context.config, command, path);
  if (outcome.verdict == ScanOutcome::Verdict::kClean) return true;
  const std::string why =
      outcome.verdict == ScanOutcome::Verdict::kRefused
          ? "refused by the scan command (exit code " + std::to_string(outcome.exitCode) + ")"
          : outcome.why;
  corvane::w_log('9', "File %s not hatched: %s", path.c_str(), why.c_str());
  ++context.failures;
  return false;
}

}  // namespace

// Builds the TIC record for the local file, then hands both to distributeFile; every check that
// fails returns before that. A missing file, an unusable name and an unknown area are only
// reported, while an unreadable file or one that does not pass the scan also raises
// context.failures.
void hatchToArea(Delivery& delivery) {
  RunContext& context = delivery.context;
  corvane::Config& config = context.config;
  const CommandLine& cl = context.commandLine;
  context.newFiles.clear();
  corvane::w_log('C', "Start file hatch...");
  std::string hatchFile = cl.hatchFile;
  corvane::adaptcase(hatchFile);
  if (!msgbase::fexist(hatchFile)) {
    corvane::w_log('B', "File %s, not found", hatchFile.c_str());
    return;
  }
  TicRecord tic;
  tic.file = corvane::GetFilenameFromPathname(hatchFile);
  // Changes the name in the record only; hatchFile still leads to the source. The name checks
  // follow because they must judge the name the file will get.
  applyNameCase(config, tic.file);
  std::string why = corvane::plainNameError(tic.file);
  if (why.empty() && isDescriptionFileName(config, tic.file)) {
    why = "it would replace the area's description file";
  }
  if (!why.empty()) {
    corvane::w_log('9', "File %s not hatched: %s", hatchFile.c_str(), why.c_str());
    return;
  }
  tic.area = cl.hatchArea;
  corvane::FileArea* area = corvane::getFileArea(config, tic.area);
  std::string desc = cl.hatchDesc;
  // Recoded before it enters the record, and only when an outgoing charset table is configured.
  if (!config.outCharsetTable.empty()) corvane::recodeToTransportCharset(config.charsets, desc);
  tic.desc.push_back(desc);
  if (cl.doReplace) tic.replaces = cl.replaceMask;
  if (!area) {
    corvane::w_log('9', "Cannot open or create File Area %s", tic.area.c_str());
    if (!cl.quiet) std::fprintf(stderr, "Cannot open or create File Area %s !", tic.area.c_str());
    return;
  }
  std::error_code ec;
  // On an error file_size sets ec and returns no usable size, so tic.size counts only after the
  // test of ec below.
  tic.size = std::filesystem::file_size(hatchFile, ec);
  if (area->ourAddress) tic.from = *area->ourAddress;
  // The file starts its way here, so origin and sender are the same address.
  tic.origin = tic.from;
  tic.areadesc = area->description;
  bool readable = false;
  std::string err;
  tic.crc = corvane::filecrc32(hatchFile, &readable, &err);
  if (ec || !readable) {
    corvane::w_log('9', "Cannot read %s: %s", hatchFile.c_str(),
                   ec ? ec.message().c_str() : err.c_str());
    ++context.failures;
    return;
  }
  // Needs the size and CRC set above. Going on after a match would distribute the same file a
  // second time, and the early return counts no failure because the work is done.
  if (takenUpAtStart(delivery, hatchFile, *area, tic)) {
    corvane::w_log('6', "File %s was hatched into %s by an interrupted run, finished at start-up",
                   hatchFile.c_str(), area->name.c_str());
    return;
  }
  // Comes last, so the command is not run for a file that an earlier check has already stopped.
  if (!passesScan(context, hatchFile, *area)) return;
  distributeFile(delivery, ForwardMode::kHatch, *area, tic, hatchFile);
}

}  // namespace movra
