// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "frame/libraries.h"

#include "corvane/charset.h"
#include "corvane/log.h"
#include "msgbase/api.h"
#include "msgbase/durable.h"

namespace movra {
namespace {

void loadTable(corvane::CharsetTable& table, const std::string& fileName) {
  // With no table configured, the charset table stays as initCharsets left it, and nothing is
  // logged.
  if (fileName.empty()) return;
  std::string err;
  if (corvane::getctab(table, fileName, &err) != 0) {
    corvane::w_log('9', "Cannot load charset table: %s", err.c_str());
  }
}

}  // namespace

bool openLibraries(corvane::Config& config) {
  // syncWrites decides first: when it is off the method is kNone, even if syncEachFile is set.
  msgbase::setSyncMethod(!config.syncWrites    ? msgbase::SyncMethod::kNone
                         : config.syncEachFile ? msgbase::SyncMethod::kEachFile
                                               : msgbase::SyncMethod::kFileSystem);
  msgbase::MINF minf;
  // front() needs at least one address; startup() ends the process through checkConfig when there
  // is none, so this must run after it.
  minf.def_zone = static_cast<uint16_t>(config.addresses.front().zone);
  if (msgbase::MsgOpenApi(minf) != 0) return false;
  corvane::initCharsets(config.charsets);
  loadTable(config.charsets.intab, config.inCharsetTable);
  loadTable(config.charsets.outtab, config.outCharsetTable);
  return true;
}

// Needs the configuration still alive, since the charsets are part of it: shutdown() calls this
// before it releases the configuration.
void closeLibraries(corvane::Config& config) {
  msgbase::MsgCloseApi();
  corvane::doneCharsets(config.charsets);
}

}  // namespace movra
