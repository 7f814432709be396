// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The message-base API: open an area of a given base type, count, open, read, write and kill
// its messages. Backends: *.MSG (a directory of N.msg files) and JAM. The library never logs:
// results say what happened, and damage found in a base goes to the caller's reporter.
#ifndef MSGBASE_API_H_
#define MSGBASE_API_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/xmsg.h"

namespace msgbase {

// Base types; the type of an area is the low 16 bits of its configured value, and echo areas
// are opened with MSGTYPE_ECHO added.
enum : int {
  MSGTYPE_SDM = 1,          // *.MSG directory
  MSGTYPE_SQUISH = 2,       // not built in
  MSGTYPE_PASSTHROUGH = 4,  // an echo area without a base
  MSGTYPE_JAM = 8,
  MSGTYPE_ECHO = 128,
};

// Area modes.
enum : int {
  MSGAREA_NORMAL = 0,   // the area must exist
  MSGAREA_CRIFNEC = 2,  // created when missing
};

// Message modes.
enum : int {
  MOPEN_CREATE = 0,  // a new message (number 0)
  MOPEN_READ = 1,
  MOPEN_RW = 3,  // read, and rewrite the header
};

// Why the last call failed.
enum class MsgStatus {
  kOk,
  kNotFound,         // no such area or message
  kUnsupportedType,  // this build has no backend for the base type
  kDamaged,          // the base's files are not what the format says
  kLocked,           // another process holds the base's lock
  kIoError,          // reading or writing failed (disk full, permissions)
  kBadCall,          // the call does not fit the message's mode
};

// Receives damage found in a base (a header past the end of a file, a wrong signature).
struct Reporter {
  void (*damage)(void* context, const std::string& what) = nullptr;
  void* context = nullptr;
  void report(const std::string& what) const {
    if (damage) damage(context, what);
  }
};

struct MINF {
  uint16_t req_version = 0;
  uint16_t def_zone = 0;  // zone of addresses that a base stores without one
};

// 0 on success. The settings are the process's until MsgCloseApi: not thread-safe.
int MsgOpenApi(const MINF& minf);
int MsgCloseApi();

class MsgHandle {
 public:
  virtual ~MsgHandle() = default;

  // Reads the header (when `header` is not null), up to `textLength` bytes of the body from
  // `offset` (into `text`, when not null) and the control information (into `control`, when not
  // null). The number of body bytes read, or -1.
  virtual long read(XMSG* header, uint32_t offset, uint32_t textLength, std::string* text,
                    std::string* control) = 0;
  // A new message: the header, the body (`totalLength` is the whole body when it comes in
  // several writes, the later ones with `append` set) and the control information; the message
  // is stored once the whole body is there, or at close. An existing message (MOPEN_RW): the
  // header alone is rewritten. 0 on success.
  virtual int write(bool append, const XMSG* header, std::string_view text, uint32_t totalLength,
                    std::string_view control) = 0;
  virtual uint32_t textLength() = 0;
  // Length of the control information.
  virtual uint32_t controlLength() = 0;
  // Stores what a new message still holds; 0 on success.
  virtual int close() = 0;
  virtual MsgStatus status() const = 0;
};

class MsgArea {
 public:
  virtual ~MsgArea() = default;

  // Messages are numbered up to numMsg(); numbers of killed messages open to nothing.
  virtual uint32_t numMsg() = 0;
  // The first number after `after` that may hold a message, or 0 when none is left: a walk from
  // nextMsg(0) visits only numbers the base's files can hold, whatever its header claims. 0 with
  // status() kOk is the end; with another status the base's files could not be read.
  virtual uint32_t nextMsg(uint32_t after) = 0;
  // Null when the message does not exist (see status()).
  virtual std::unique_ptr<MsgHandle> openMsg(int mode, uint32_t number) = 0;
  virtual int killMsg(uint32_t number) = 0;
  // Messages of an area opened for writing that are too short to be a stored message, with the
  // time each last changed: what a power loss leaves of a message written just before it when
  // its data did not reach the disk (or one another writer is filling right now). JAM bases have
  // none: their damage is repaired as they are opened.
  struct TornMessage {
    uint32_t number = 0;
    std::filesystem::file_time_type changed;
  };
  virtual std::vector<TornMessage> tornMessages() const { return {}; }
  virtual int close() = 0;
  virtual MsgStatus status() const = 0;
  // Describes the last failure ("path: cause").
  virtual const std::string& error() const = 0;
};

// Opens the area at `path` (a directory for *.MSG, the base name without extension for JAM).
// Null when it cannot be opened; `status` and `err` (when not null) say why.
std::unique_ptr<MsgArea> MsgOpenArea(const std::string& path, int mode, int type,
                                     const Reporter* reporter = nullptr,
                                     MsgStatus* status = nullptr, std::string* err = nullptr);

uint16_t defaultZone();

}  // namespace msgbase

#endif  // MSGBASE_API_H_
