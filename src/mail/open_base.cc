// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "mail/open_base.h"

#include "corvane/log.h"

namespace movra {
namespace {

// Opens a message base for writing and passes logDamage to the library as its reporter, so that
// damage it finds reaches the log.
void logDamage(void*, const std::string& what) {
  corvane::w_log('9', "Damaged message base: %s", what.c_str());
}

}  // namespace

std::unique_ptr<msgbase::MsgArea> openBaseForWriting(RunContext& context, const std::string& path,
                                                     int type) {
  // Static because the returned base outlives this call and may still report damage while it is
  // read.
  static const msgbase::Reporter kLogged{logDamage, nullptr};
  msgbase::MsgStatus status = msgbase::MsgStatus::kOk;
  auto base = msgbase::MsgOpenArea(path, msgbase::MSGAREA_CRIFNEC, type, &kLogged, &status);
  if (!base && status == msgbase::MsgStatus::kDamaged) ++context.failures;
  return base;
}

}  // namespace movra
