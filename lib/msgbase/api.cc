// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/api.h"

#include "msgbase/backends.h"

namespace msgbase {
namespace {

// Opens message areas by picking a backend from a table by base type, and holds the process-wide
// settings. MsgOpenApi stores the settings that defaultZone later reads, so it has to run first;
// until then the zone is 0.
struct Backend {
  int type;
  BackendOpen open;
};

const Backend kBackends[] = {
    {MSGTYPE_SDM, openSdmArea},
    {MSGTYPE_JAM, openJamArea},
};

MINF& apiState() {
  // Process-wide: MsgOpenApi and MsgCloseApi open and close the library for the process.
  static MINF minf;
  return minf;
}

}  // namespace

int MsgOpenApi(const MINF& minf) {
  apiState() = minf;
  return 0;
}

int MsgCloseApi() {
  return 0;
}

uint16_t defaultZone() {
  return apiState().def_zone;
}

std::unique_ptr<MsgArea> MsgOpenArea(const std::string& path, int mode, int type,
                                     const Reporter* reporter, MsgStatus* status,
                                     std::string* err) {
  MsgStatus ignoredStatus;
  std::string ignoredErr;
  if (!status) status = &ignoredStatus;
  if (!err) err = &ignoredErr;
  // Static, so the pointer in the request stays valid after this call returns; without a callback
  // its report does nothing.
  static const Reporter kSilent;
  OpenRequest request{path, mode, (type & MSGTYPE_ECHO) != 0, reporter ? reporter : &kSilent};
  // Drops the echo flag and the bits above 16: 136 (JAM 8 + echo 128) gives 8.
  int base = type & ~MSGTYPE_ECHO & 0xffff;
  for (const Backend& backend : kBackends) {
    if (backend.type == base) {
      *status = MsgStatus::kOk;
      return backend.open(request, status, err);
    }
  }
  *status = MsgStatus::kUnsupportedType;
  *err = path + ": message-base type " + std::to_string(base) + " is not supported";
  return nullptr;
}

}  // namespace msgbase
