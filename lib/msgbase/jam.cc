// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// JAM areas: base.jhr (headers), base.jdt (texts), base.jdx (index), base.jlr (lastread).
// Kludges are kept as header subfields; writers lock byte 0 of the .jhr.
#include <algorithm>
#include <filesystem>

#include "msgbase/backends.h"
#include "msgbase/backward_scan.h"
#include "msgbase/bytes.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "msgbase/held_message.h"
#include "msgbase/jam_format.h"
#include "msgbase/jam_message.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;
using namespace jam;

// Room for the message header and 512 bytes of subfields, so that one read of the .jhr is enough
// for most messages.
constexpr size_t kHeaderRead = kMsgHeaderSize + 512;
constexpr int kLockWaitMs = 5000;
// Limits the bytes of subfields, not their number: 1048576. Like kMaxText, it is checked before
// reading, so a damaged length cannot cause a huge allocation.
constexpr uint32_t kMaxSubfields = 1 << 20;
constexpr uint32_t kMaxText = 64 << 20;

class JamArea;

// A message of a JAM area, existing or new. It keeps a reference to its area and may store through
// it as late as in its destructor, so the area must outlive it.
class JamMsg : public HeldMessage {
 public:
  JamMsg(JamArea& area, uint32_t number, int mode) : HeldMessage(number, mode), area_(area) {}
  // Has to be called here: in the base class destructor the JamMsg part is gone and storeNew could
  // no longer be reached.
  ~JamMsg() override { storeIfHeld(); }

  uint32_t umsgidNumber() const { return number_; }

  // Filled by the area when an existing message is opened.
  uint32_t headerOffset = 0;
  // The header and subfields as they were when read. killMsg and rewrite load them again under the
  // lock instead of relying on those of an open handle.
  MsgHeader stored;
  std::vector<Subfield> subfields;

 private:
  friend class JamArea;
  int storeNew() override;
  int rewriteHeader(const XMSG& header) override;

  JamArea& area_;
};

class JamArea : public MsgArea {
 public:
  explicit JamArea(const OpenRequest& request) : request_(request) {}

  MsgStatus open(std::string* err);

  uint32_t numMsg() override {
    uint32_t base = 0;
    uint64_t count = 0;
    if (!readCounts(&base, &count)) return 0;
    return count == 0 ? base - 1 : static_cast<uint32_t>(base + count - 1);
  }
  // Numbers run from BaseMsgNum, one per index record, so a damaged BaseMsgNum costs nothing
  // and a damaged index no more than its size.
  uint32_t nextMsg(uint32_t after) override {
    status_ = MsgStatus::kOk;
    uint32_t base = 0;
    uint64_t count = 0;
    if (!readCounts(&base, &count) || count == 0) return 0;
    if (after < base) return base;
    return after - base + 1 < count ? after + 1 : 0;
  }

  std::unique_ptr<MsgHandle> openMsg(int mode, uint32_t number) override;
  int killMsg(uint32_t number) override;
  int close() override { return 0; }
  MsgStatus status() const override { return status_; }
  const std::string& error() const override { return error_; }

  bool echo() const { return request_.echo; }

  // Appends a whole message under the lock; its number, or 0.
  uint32_t append(const MsgHeader& header, const std::string& subfields, const std::string& text,
                  uint32_t toCrc);
  // Rewrites the header of an opened message; 0 on success.
  int rewrite(JamMsg& msg, const XMSG& header);

 private:
  friend class JamMsg;
  // BaseMsgNum and the number of .jdx records; `fixed` and `indexSize` (when not null) get the
  // first 24 bytes of the fixed header and the size of the .jdx they were taken from.
  bool readCounts(uint32_t* base, uint64_t* count, std::string* fixed = nullptr,
                  int64_t* indexSize = nullptr);
  bool hasFixedHeader();
  bool indexLost();
  bool rebuildIfBlank();
  // Reads message `number` into `msg` in steps: its header's offset from the index, the block
  // that holds the fixed header (and, for most messages, its subfields), the subfields, the
  // text; then what they read as.
  bool loadMessage(uint32_t number, JamMsg* msg);
  bool findHeader(uint32_t number, uint32_t* offset);
  bool readHeaderBlock(uint32_t offset, const std::string& where, std::string* block);
  bool readSubfields(uint32_t offset, const MsgHeader& h, const std::string& block,
                     const std::string& where, std::vector<Subfield>* subfields);
  bool readText(const MsgHeader& h, const std::string& where, std::string* text);
  bool deleted(uint32_t number) {
    fail(MsgStatus::kNotFound, request_.path + ": message " + std::to_string(number) + " deleted");
    return false;
  }
  bool damage(const std::string& what) {
    request_.reporter->report(request_.path + ".jhr: " + what);
    status_ = MsgStatus::kDamaged;
    error_ = request_.path + ": " + what;
    return false;
  }
  int fail(MsgStatus status, const std::string& what) {
    status_ = status;
    error_ = what;
    return -1;
  }
  bool lock() {
    if (jhr_.lockFirstByte(kLockWaitMs)) return true;
    fail(MsgStatus::kLocked, jhr_.error());
    return false;
  }
  // Adds `delta` to ActiveMsgs and 1 to ModCounter; to be called under the lock. `fixed` holds
  // the fixed header when it was read under the same lock, or is empty.
  bool bumpCounters(int delta, std::string fixed = {});

  OpenRequest request_;
  RandomFile jhr_, jdt_, jdx_;
  MsgStatus status_ = MsgStatus::kOk;
  std::string error_;
};

MsgStatus JamArea::open(std::string* err) {
  const std::string& base = request_.path;
  // Other programs may have written the extensions in upper case.
  std::string ext[4] = {".jhr", ".jdt", ".jdx", ".jlr"};
  if (!fexist(base + ext[0]) && fexist(base + ".JHR")) {
    for (auto& e : ext) {
      for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  bool exists = fexist(base + ext[0]);
  if (!exists) {
    if (request_.mode != MSGAREA_CRIFNEC) {
      *err = base + ": no such message area";
      return MsgStatus::kNotFound;
    }
    fs::path parent = fs::path(base).parent_path();
    if (!parent.empty() && _createDirectoryTree(parent.string()) != 0) {
      *err = parent.string() + ": cannot create the directory";
      return MsgStatus::kIoError;
    }
    RandomFile created;
    if (!created.open(base + ext[0], OpenMode::kExclusive) ||
        !created.writeAt(0, freshFixedHeader())) {
      *err = created.error();
      if (!created.existsError()) return MsgStatus::kIoError;
    }
  }
  OpenMode mode = request_.mode == MSGAREA_CRIFNEC ? OpenMode::kCreate : OpenMode::kReadWrite;
  RandomFile* files[3] = {&jhr_, &jdt_, &jdx_};
  for (int i = 0; i < 3; ++i) {
    if (!files[i]->open(base + ext[i], mode) &&
        !(request_.mode != MSGAREA_CRIFNEC && files[i]->open(base + ext[i], OpenMode::kRead))) {
      *err = files[i]->error();
      return MsgStatus::kIoError;
    }
  }
  if (request_.mode == MSGAREA_CRIFNEC) {
    RandomFile lastread;
    lastread.open(base + ext[3], OpenMode::kCreate);
  }
  if (hasFixedHeader()) {
    if (request_.mode != MSGAREA_CRIFNEC || !indexLost()) return MsgStatus::kOk;
    *err = base + ext[2] + ": empty, yet " + base + ext[0] +
           " holds message headers; the base is left as it is";
  } else if (request_.mode == MSGAREA_CRIFNEC && rebuildIfBlank()) {
    request_.reporter->report(base + ext[0] +
                              ": no JAM header, and no message in the base: made new");
    return MsgStatus::kOk;
  } else {
    *err = base + ext[0] + ": no JAM header";
    if (request_.mode == MSGAREA_CRIFNEC)
      *err += "; the base may hold messages and is left as it is";
  }
  request_.reporter->report(*err);
  return MsgStatus::kDamaged;
}

bool JamArea::hasFixedHeader() {
  std::string fixed;
  return jhr_.size() >= static_cast<int64_t>(kFixedHeaderSize) &&
         jhr_.readAt(0, kFixedHeaderSize, &fixed) && fixed.compare(0, 4, kSignature, 4) == 0;
}

// Message headers without an index: what a power cut leaves when the .jdx data of a base's
// first messages did not reach the disk. Looked at under the writers' lock, so that a writer
// between its header and its index record is not taken for it.
bool JamArea::indexLost() {
  if (jdx_.size() != 0 || jhr_.size() <= static_cast<int64_t>(kFixedHeaderSize)) return false;
  if (!jhr_.lockFirstByte(kLockWaitMs)) return false;
  const bool lost = jdx_.size() == 0 && jhr_.size() > static_cast<int64_t>(kFixedHeaderSize);
  jhr_.unlockFirstByte();
  return lost;
}

// A base whose files hold nothing but NUL bytes (or nothing at all) lost whatever it was being
// given before it reached the disk, if anything: it is made new, under the writers' lock.
bool JamArea::rebuildIfBlank() {
  RandomFile* files[3] = {&jhr_, &jdt_, &jdx_};
  auto blank = [&] {
    for (RandomFile* file : files) {
      const int64_t size = file->size();
      if (size < 0 || !holdsOnlyNulBytes(*file, size)) return false;
    }
    return true;
  };
  if (!blank() || !jhr_.lockFirstByte(kLockWaitMs)) return false;
  const bool rebuilt = blank() && jdt_.truncate(0) && jdx_.truncate(0) && jhr_.truncate(0) &&
                       jhr_.writeAt(0, freshFixedHeader());
  jhr_.unlockFirstByte();
  return rebuilt;
}

// BaseMsgNum is at byte 20 of the fixed header, and a stored 0 is taken as 1. The number of
// records comes from the size of the index; the division drops an incomplete last record, so 84
// bytes are 10 records.
bool JamArea::readCounts(uint32_t* base, uint64_t* count, std::string* fixed, int64_t* indexSize) {
  std::string header;
  int64_t size = jdx_.size();
  if (size < 0 || !jhr_.readAt(0, 24, &header)) {
    fail(MsgStatus::kIoError, jhr_.error());
    return false;
  }
  *base = getU32(header, 20);
  if (*base == 0) *base = 1;
  *count = static_cast<uint64_t>(size) / 8;
  if (fixed) *fixed = std::move(header);
  if (indexSize) *indexSize = size;
  // Keeps the last number within 32 bits: base 0xfffffffe with 5 records is cut to 2. append()
  // then finds base + count past the limit and refuses to add more.
  if (*base + *count - 1 > 0xffffffffull) *count = 0xffffffffull - *base + 1;
  return true;
}

// `msg` is filled only after all the steps have succeeded, so a failure leaves it as it was.
bool JamArea::loadMessage(uint32_t number, JamMsg* msg) {
  uint32_t offset = 0;
  if (!findHeader(number, &offset)) return false;
  const std::string where =
      "message " + std::to_string(number) + " at " + std::to_string(offset) + ": ";
  std::string block;
  if (!readHeaderBlock(offset, where, &block)) return false;
  const MsgHeader h = decodeMsgHeader(block);
  if (h.attribute & JAM_DELETED) return deleted(number);
  std::vector<Subfield> subfields;
  std::string text;
  if (!readSubfields(offset, h, block, where, &subfields) || !readText(h, where, &text)) {
    return false;
  }
  LoadedMessage loaded = messageOf(h, subfields, std::move(text), echo());
  msg->headerOffset = offset;
  msg->stored = h;
  msg->subfields = std::move(subfields);
  msg->header_ = std::move(loaded.header);
  msg->control_ = std::move(loaded.control);
  msg->body_ = std::move(loaded.body);
  return true;
}

bool JamArea::findHeader(uint32_t number, uint32_t* offset) {
  uint32_t base = 0;
  uint64_t count = 0;
  if (!readCounts(&base, &count)) return false;
  // Testing number < base first keeps the unsigned subtraction from wrapping. With base 10 and 5
  // records, number 12 is the record at byte 16 and number 15 is refused.
  if (number < base || number - base >= count) {
    fail(MsgStatus::kNotFound, request_.path + ": no message " + std::to_string(number));
    return false;
  }
  std::string record;
  if (!jdx_.readAt(static_cast<int64_t>(number - base) * 8, 8, &record)) {
    fail(MsgStatus::kIoError, jdx_.error());
    return false;
  }
  *offset = getU32(record, 4);
  // The second half of the record is the header's offset; kNone there marks a deleted message.
  return *offset != kNone || deleted(number);
}

bool JamArea::readHeaderBlock(uint32_t offset, const std::string& where, std::string* block) {
  const int64_t headerSize = jhr_.size();
  // Near the end of the file the block is shorter than kHeaderRead, because readAt fails unless it
  // gets all the bytes it asks for.
  if (offset < kFixedHeaderSize || offset + kMsgHeaderSize > static_cast<uint64_t>(headerSize) ||
      !jhr_.readAt(offset, std::min<uint64_t>(kHeaderRead, headerSize - offset), block)) {
    return damage(where + "header past the end of the file");
  }
  if (block->compare(0, 4, kSignature, 4) != 0) return damage(where + "no header signature");
  return true;
}

bool JamArea::readSubfields(uint32_t offset, const MsgHeader& h, const std::string& block,
                            const std::string& where, std::vector<Subfield>* subfields) {
  const int64_t headerSize = jhr_.size();
  std::string raw;
  // The checks run in order, the lengths before any read. Subfields of 300 bytes are taken from
  // the block already read; 600 bytes do not fit in it and need a second read. The comma
  // expression makes the copying branch count as success.
  if (h.subfieldLen > kMaxSubfields ||
      offset + kMsgHeaderSize + h.subfieldLen > static_cast<uint64_t>(headerSize) ||
      !(kMsgHeaderSize + h.subfieldLen <= block.size()
            ? (raw = block.substr(kMsgHeaderSize, h.subfieldLen), true)
            : jhr_.readAt(offset + kMsgHeaderSize, h.subfieldLen, &raw)) ||
      !decodeSubfields(raw, subfields)) {
    return damage(where + "subfields past the end of the header");
  }
  return true;
}

bool JamArea::readText(const MsgHeader& h, const std::string& where, std::string* text) {
  const int64_t textSize = jdt_.size();
  // Added in 64 bits, so that a large offset and length cannot wrap round to a sum that passes.
  if (h.txtLen > kMaxText ||
      static_cast<uint64_t>(h.offset) + h.txtLen > static_cast<uint64_t>(textSize) ||
      !jdt_.readAt(h.offset, h.txtLen, text)) {
    return damage(where + "text past the end of the .jdt");
  }
  return true;
}

// A new message touches no file until it is stored. Otherwise null is returned with status_ and
// error_ set; number 0 without MOPEN_CREATE ends as not found, since the base is at least 1.
std::unique_ptr<MsgHandle> JamArea::openMsg(int mode, uint32_t number) {
  status_ = MsgStatus::kOk;
  if (mode == MOPEN_CREATE && number == 0) return std::make_unique<JamMsg>(*this, 0, mode);
  auto msg = std::make_unique<JamMsg>(*this, number, mode);
  if (!loadMessage(number, msg.get())) return nullptr;
  return msg;
}

bool JamArea::bumpCounters(int delta, std::string fixed) {
  if (fixed.size() < 24 && !jhr_.readAt(0, 24, &fixed)) return false;
  uint32_t active = getU32(fixed, 12);
  if (delta < 0 && active == 0) delta = 0;  // the counter was wrong already
  putU32(fixed, 8, getU32(fixed, 8) + 1);
  // A delta of -1 becomes 0xffffffff, and the unsigned sum wraps to the wanted value: 5 gives 4.
  putU32(fixed, 12, active + static_cast<uint32_t>(delta));
  // Writes bytes 8 to 15 alone, the two counters, and leaves the rest of the fixed header
  // untouched.
  return jhr_.writeAt(8, std::string_view(fixed).substr(8, 8));
}

// Measures the ends of the files under the lock, so that no other writer can be given the same
// number or offsets. Text, header and index record are written in that order: a reader, who takes
// no lock, finds the number only once what it leads to is in place.
uint32_t JamArea::append(const MsgHeader& header, const std::string& subfields,
                         const std::string& text, uint32_t toCrc) {
  if (!lock()) return 0;
  uint32_t base = 0;
  uint64_t count = 0;
  std::string fixed;
  int64_t indexEnd = -1;
  int64_t textEnd = jdt_.size(), headerEnd = jhr_.size();
  uint32_t number = 0;
  // Message numbers and file offsets are stored in 32 bits, so a message that would pass that
  // limit is refused before anything is written.
  bool ok = textEnd >= 0 && headerEnd >= 0 && readCounts(&base, &count, &fixed, &indexEnd) &&
            base + count <= 0xffffffffull &&
            static_cast<uint64_t>(textEnd) + text.size() <= 0xffffffffull &&
            static_cast<uint64_t>(headerEnd) + kMsgHeaderSize + subfields.size() <= 0xffffffffull;
  if (ok) {
    number = static_cast<uint32_t>(base + count);
    MsgHeader h = header;
    h.messageNumber = number;
    h.offset = static_cast<uint32_t>(textEnd);
    std::string record;
    appendU32(record, toCrc);
    appendU32(record, static_cast<uint32_t>(headerEnd));
    // The record goes to count * 8 rather than to the end of the file, so it overwrites an
    // incomplete last record: in an index of 84 bytes it starts at 80.
    ok = jdt_.writeAt(textEnd, text) && jhr_.writeAt(headerEnd, encodeMsgHeader(h) + subfields) &&
         jdx_.writeAt(static_cast<int64_t>(count) * 8, record) && bumpCounters(+1, fixed);
  }
  if (!ok) {
    // Leave the base as it was before this message.
    if (textEnd >= 0) jdt_.truncate(textEnd);
    if (headerEnd >= 0) jhr_.truncate(headerEnd);
    // indexEnd is still -1 when readCounts failed or was not reached, and then the index has not
    // been written.
    if (indexEnd >= 0) jdx_.truncate(indexEnd);
    fail(MsgStatus::kIoError, jhr_.error().empty() ? jdt_.error() : jhr_.error());
    number = 0;
  }
  jhr_.unlockFirstByte();
  return number;
}

// Marks the header as deleted and leaves the index record and the text where they are, so the
// other messages keep their numbers. Loading under the lock fails for a message already deleted,
// which keeps ActiveMsgs from being lowered twice.
int JamArea::killMsg(uint32_t number) {
  JamMsg msg(*this, number, MOPEN_RW);
  if (!lock()) return -1;
  bool ok = loadMessage(number, &msg);
  if (ok) {
    std::string attribute;
    appendU32(attribute, msg.stored.attribute | JAM_DELETED);
    // Byte 52 of the message header is its attribute; just these 4 bytes are rewritten.
    ok = jhr_.writeAt(msg.headerOffset + 52, attribute) && bumpCounters(-1);
    if (!ok) fail(MsgStatus::kIoError, jhr_.error());
  }
  jhr_.unlockFirstByte();
  return ok ? 0 : -1;
}

int JamArea::rewrite(JamMsg& msg, const XMSG& header) {
  if (!lock()) return -1;
  // Read again under the lock, since another process may have changed or moved the header after
  // `msg` was opened.
  JamMsg current(*this, msg.umsgidNumber(), MOPEN_RW);
  bool ok = loadMessage(msg.umsgidNumber(), &current);
  if (ok) {
    // Everything but the names, the subject and the addresses stays as stored (MSGID and
    // REPLYID among it, though their IDs lie between those of the names and the subject).
    auto fromHeader = [](uint16_t id) { return id <= kReceiverName || id == kSubject; };
    std::vector<Subfield> fields;
    std::string unused;
    for (const Subfield& f : subfieldsOf(header, !echo(), {}, &unused)) {
      if (fromHeader(f.id)) fields.push_back(f);
    }
    for (const Subfield& f : current.subfields) {
      if (!fromHeader(f.id)) fields.push_back(f);
    }
    MsgHeader h = current.stored;
    // The attribute bits that have no counterpart in XMSG, which the caller could not have seen,
    // are kept from the stored header.
    uint32_t jamOnly = h.attribute & ~toJamAttributes(0xffff);
    h.attribute = jamOnly | toJamAttributes(header.attr);
    // The time of receipt is set when the read flag goes from clear to set, not on later rewrites.
    if ((h.attribute & JAM_READ) && !(current.stored.attribute & JAM_READ)) {
      h.dateReceived = nowAsJamTime();
    }
    std::string encoded = encodeSubfields(fields);
    bool sameSize = encoded.size() == h.subfieldLen;
    // Subfields of equal length fit exactly over the old ones, so the header and its index record
    // stay where they are.
    if (sameSize) {
      ok = jhr_.writeAt(current.headerOffset, encodeMsgHeader(h) + encoded);
    } else {
      // A header that grows goes to the end; the old one is marked deleted and gives up its text.
      int64_t headerEnd = jhr_.size();
      h.subfieldLen = static_cast<uint32_t>(encoded.size());
      MsgHeader old = current.stored;
      old.attribute |= JAM_DELETED;
      old.txtLen = 0;
      uint32_t base = 0;
      uint64_t count = 0;
      std::string record;
      appendU32(record, jamCrc(header.to));
      appendU32(record, static_cast<uint32_t>(headerEnd));
      // The order matters: until the index record is replaced, the number still leads to the old,
      // intact header. That one is marked deleted last, when nothing in the index points to it any
      // more.
      ok = headerEnd > 0 && readCounts(&base, &count) &&
           jhr_.writeAt(headerEnd, encodeMsgHeader(h) + encoded) &&
           jdx_.writeAt(static_cast<int64_t>(msg.umsgidNumber() - base) * 8, record) &&
           jhr_.writeAt(current.headerOffset, encodeMsgHeader(old));
    }
    // The number of active messages stays the same, but ModCounter still goes up.
    ok = ok && bumpCounters(0);
    if (!ok) fail(MsgStatus::kIoError, jhr_.error());
  }
  jhr_.unlockFirstByte();
  return ok ? 0 : -1;
}

int JamMsg::rewriteHeader(const XMSG& header) {
  return area_.rewrite(*this, header) == 0 ? 0 : fail(area_.status());
}

// Turns the held message into a JAM header, subfields and text and has the area append them.
// subfieldsOf gets a pointer to the text, so it works on a copy that leaves body_ alone, and
// txtLen is taken after that call.
int JamMsg::storeNew() {
  bool netmail = !area_.echo();
  std::string body = body_;
  std::vector<Subfield> fields = subfieldsOf(header_, netmail, control_, &body);
  MsgHeader h;
  for (const Subfield& f : fields) {
    if (f.id == kMsgId) h.msgIdCrc = jamCrc(f.data);
    if (f.id == kReplyId) h.replyCrc = jamCrc(f.data);
  }
  // The FTS date text comes first; the DOS stamp is used when it cannot be parsed.
  std::optional<std::tm> written = parseFtsDate(header_.ftscDate);
  h.dateWritten = toUnixStamp(written ? *written : fromDosStamp(header_.dateWritten));
  h.dateProcessed = nowAsJamTime();
  h.attribute = toJamAttributes(header_.attr) | (netmail ? JAM_TYPENET : JAM_TYPEECHO);
  h.replyTo = header_.replyTo;
  std::string encoded = encodeSubfields(fields);
  h.subfieldLen = static_cast<uint32_t>(encoded.size());
  h.txtLen = static_cast<uint32_t>(body.size());
  // A number other than 0 makes this an existing message, so later writes through the handle can
  // change the header alone.
  number_ = area_.append(h, encoded, body, jamCrc(header_.to));
  if (!number_) return fail(area_.status());
  return 0;
}

}  // namespace

// On failure the area is destroyed, which closes whatever files were opened, and null is returned
// with `status` and `err` telling why.
std::unique_ptr<MsgArea> openJamArea(const OpenRequest& request, MsgStatus* status,
                                     std::string* err) {
  auto area = std::make_unique<JamArea>(request);
  *status = area->open(err);
  if (*status != MsgStatus::kOk) return nullptr;
  return area;
}

}  // namespace msgbase
