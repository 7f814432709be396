// JAM areas: base.jhr (headers), base.jdt (texts), base.jdx (index), base.jlr (lastread).
// Kludges are kept as header subfields; writers lock byte 0 of the .jhr.
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "msgbase/backends.h"
#include "msgbase/bytes.h"
#include "msgbase/control.h"
#include "msgbase/file_io.h"
#include "msgbase/files.h"
#include "msgbase/held_message.h"
#include "msgbase/netaddr.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFixedHeaderSize = 1024;
constexpr size_t kMsgHeaderSize = 76;
constexpr size_t kHeaderRead = kMsgHeaderSize + 512;
constexpr uint32_t kNone = 0xffffffff;
constexpr int kLockWaitMs = 5000;
constexpr uint32_t kMaxSubfields = 1 << 20;
constexpr uint32_t kMaxText = 64 << 20;
const char kSignature[4] = {'J', 'A', 'M', '\0'};

enum : uint16_t {
  kOAddress = 0,
  kDAddress = 1,
  kSenderName = 2,
  kReceiverName = 3,
  kMsgId = 4,
  kReplyId = 5,
  kSubject = 6,
  kPid = 7,
  kFtsKludge = 2000,
  kSeenBy2d = 2001,
  kPath2d = 2002,
  kFlags = 2003,
  kTzutc = 2004,
};

enum : uint32_t {
  JAM_LOCAL = 0x00000001,
  JAM_INTRANSIT = 0x00000002,
  JAM_PRIVATE = 0x00000004,
  JAM_READ = 0x00000008,
  JAM_SENT = 0x00000010,
  JAM_KILLSENT = 0x00000020,
  JAM_HOLD = 0x00000080,
  JAM_CRASH = 0x00000100,
  JAM_FILEREQUEST = 0x00001000,
  JAM_FILEATTACH = 0x00002000,
  JAM_RECEIPTREQ = 0x00010000,
  JAM_CONFIRMREQ = 0x00020000,
  JAM_ORPHAN = 0x00040000,
  JAM_TYPEECHO = 0x01000000,
  JAM_TYPENET = 0x02000000,
  JAM_DELETED = 0x80000000,
};

const struct {
  uint32_t fts, jam;
} kAttributeMap[] = {
    {MSGLOCAL, JAM_LOCAL},     {MSGFWD, JAM_INTRANSIT},  {MSGPRIVATE, JAM_PRIVATE},
    {MSGREAD, JAM_READ},       {MSGSENT, JAM_SENT},      {MSGKILL, JAM_KILLSENT},
    {MSGHOLD, JAM_HOLD},       {MSGCRASH, JAM_CRASH},    {MSGFRQ, JAM_FILEREQUEST},
    {MSGFILE, JAM_FILEATTACH}, {MSGRRQ, JAM_RECEIPTREQ}, {MSGARQ, JAM_CONFIRMREQ},
    {MSGORPHAN, JAM_ORPHAN},
};

uint32_t toJamAttributes(uint32_t fts) {
  uint32_t jam = 0;
  for (const auto& m : kAttributeMap) {
    if (fts & m.fts) jam |= m.jam;
  }
  return jam;
}

uint32_t toFtsAttributes(uint32_t jam) {
  uint32_t fts = 0;
  for (const auto& m : kAttributeMap) {
    if (jam & m.jam) fts |= m.fts;
  }
  return fts;
}

// JAM's CRC-32: of the lower-cased text, without the final inversion.
uint32_t jamCrc(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(lower.data()), lower.size());
  return static_cast<uint32_t>(crc) ^ 0xffffffffu;
}

struct Subfield {
  uint16_t id;
  std::string data;
};

std::string encodeSubfields(const std::vector<Subfield>& fields) {
  std::string b;
  for (const Subfield& f : fields) {
    appendU16(b, f.id);
    appendU16(b, 0);
    appendU32(b, static_cast<uint32_t>(f.data.size()));
    b += f.data;
  }
  return b;
}

// False when a length runs past the end.
bool decodeSubfields(std::string_view b, std::vector<Subfield>* fields) {
  size_t pos = 0;
  while (pos < b.size()) {
    if (b.size() - pos < 8) return false;
    uint16_t id = getU16(b, pos);
    uint32_t length = getU32(b, pos + 4);
    if (length > b.size() - pos - 8) return false;
    fields->push_back({id, std::string(b.substr(pos + 8, length))});
    pos += 8 + length;
  }
  return true;
}

// What the fixed part of a message header holds.
struct MsgHeader {
  uint32_t subfieldLen = 0, timesRead = 0, msgIdCrc = kNone, replyCrc = kNone, replyTo = 0,
           reply1st = 0, replyNext = 0, dateWritten = 0, dateReceived = 0, dateProcessed = 0,
           messageNumber = 0, attribute = 0, attribute2 = 0, offset = 0, txtLen = 0,
           passwordCrc = kNone, cost = 0;
};

std::string encodeMsgHeader(const MsgHeader& h) {
  std::string b(kSignature, 4);
  appendU16(b, 1);
  appendU16(b, 0);
  for (uint32_t v : {h.subfieldLen, h.timesRead, h.msgIdCrc, h.replyCrc, h.replyTo, h.reply1st,
                     h.replyNext, h.dateWritten, h.dateReceived, h.dateProcessed, h.messageNumber,
                     h.attribute, h.attribute2, h.offset, h.txtLen, h.passwordCrc, h.cost}) {
    appendU32(b, v);
  }
  return b;
}

MsgHeader decodeMsgHeader(std::string_view b) {
  MsgHeader h;
  uint32_t* fields[] = {&h.subfieldLen,  &h.timesRead,     &h.msgIdCrc,      &h.replyCrc,
                        &h.replyTo,      &h.reply1st,      &h.replyNext,     &h.dateWritten,
                        &h.dateReceived, &h.dateProcessed, &h.messageNumber, &h.attribute,
                        &h.attribute2,   &h.offset,        &h.txtLen,        &h.passwordCrc,
                        &h.cost};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = getU32(b, 8 + 4 * i);
  return h;
}

uint32_t nowAsJamTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return toUnixStamp(local);
}

// The subfields a stored message gets from its header, control information and body; the body
// keeps only the visible text.
std::vector<Subfield> subfieldsOf(const XMSG& h, bool netmail, std::string_view control,
                                  std::string* body) {
  std::vector<Subfield> fields;
  fields.push_back({kOAddress, formatNetAddr(h.orig)});
  if (netmail) fields.push_back({kDAddress, formatNetAddr(h.dest)});
  fields.push_back({kSenderName, h.from});
  fields.push_back({kReceiverName, h.to});
  fields.push_back({kSubject, h.subj});
  auto kludge = [&](std::string_view item) {
    struct Known {
      std::string_view prefix;
      uint16_t id;
    };
    for (Known k : {Known{"MSGID: ", kMsgId}, Known{"REPLY: ", kReplyId}, Known{"PID: ", kPid},
                    Known{"TZUTC: ", kTzutc}}) {
      if (item.rfind(k.prefix, 0) == 0) {
        fields.push_back({k.id, std::string(item.substr(k.prefix.size()))});
        return;
      }
    }
    // Zone and point are in the address subfields.
    for (std::string_view skip : {"INTL ", "FMPT ", "TOPT "}) {
      if (item.rfind(skip, 0) == 0) return;
    }
    fields.push_back({kFtsKludge, std::string(item)});
  };
  for (std::string_view item : controlItems(control)) kludge(item);

  std::string visible;
  std::vector<Subfield> trailer;
  std::string_view text = *body;
  while (!text.empty()) {
    size_t end = text.find('\r');
    std::string_view line = text.substr(0, end);
    std::string_view rest =
        end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.rfind("SEEN-BY: ", 0) == 0) {
      trailer.push_back({kSeenBy2d, std::string(line.substr(9))});
    } else if (line.rfind("\x01PATH: ", 0) == 0) {
      trailer.push_back({kPath2d, std::string(line.substr(7))});
    } else if (!line.empty() && line[0] == '\x01') {
      kludge(line.substr(1));
    } else {
      visible.append(line);
      if (end != std::string_view::npos) visible.push_back('\r');
    }
    text = rest;
  }
  fields.insert(fields.end(), trailer.begin(), trailer.end());
  *body = std::move(visible);
  return fields;
}

class JamArea;

class JamMsg : public HeldMessage {
 public:
  JamMsg(JamArea& area, uint32_t number, int mode) : HeldMessage(number, mode), area_(area) {}
  ~JamMsg() override { storeIfHeld(); }

  uint32_t umsgidNumber() const { return number_; }

  // Filled by the area when an existing message is opened.
  uint32_t headerOffset = 0;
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
  bool loadMessage(uint32_t number, JamMsg* msg);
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

std::string freshFixedHeader() {
  std::string b(kFixedHeaderSize, '\0');
  b.replace(0, 4, kSignature, 4);
  putU32(b, 4, nowAsJamTime());
  putU32(b, 8, 1);       // ModCounter
  putU32(b, 12, 0);      // ActiveMsgs
  putU32(b, 16, kNone);  // PasswordCRC
  putU32(b, 20, 1);      // BaseMsgNum
  return b;
}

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
  std::string fixed;
  if (jhr_.size() < static_cast<int64_t>(kFixedHeaderSize) ||
      !jhr_.readAt(0, kFixedHeaderSize, &fixed) || fixed.compare(0, 4, kSignature, 4) != 0) {
    *err = base + ext[0] + ": no JAM header";
    request_.reporter->report(*err);
    return MsgStatus::kDamaged;
  }
  return MsgStatus::kOk;
}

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
  if (*base + *count - 1 > 0xffffffffull) *count = 0xffffffffull - *base + 1;
  return true;
}

bool JamArea::loadMessage(uint32_t number, JamMsg* msg) {
  uint32_t base = 0;
  uint64_t count = 0;
  if (!readCounts(&base, &count)) return false;
  if (number < base || number - base >= count) {
    fail(MsgStatus::kNotFound, request_.path + ": no message " + std::to_string(number));
    return false;
  }
  std::string record;
  if (!jdx_.readAt(static_cast<int64_t>(number - base) * 8, 8, &record)) {
    fail(MsgStatus::kIoError, jdx_.error());
    return false;
  }
  uint32_t offset = getU32(record, 4);
  if (offset == kNone) {
    fail(MsgStatus::kNotFound, request_.path + ": message " + std::to_string(number) + " deleted");
    return false;
  }
  std::string where = "message " + std::to_string(number) + " at " + std::to_string(offset) + ": ";
  int64_t headerSize = jhr_.size();
  // One read takes the fixed part and, for most messages, all of the subfields.
  std::string fixed;
  if (offset < kFixedHeaderSize || offset + kMsgHeaderSize > static_cast<uint64_t>(headerSize) ||
      !jhr_.readAt(offset, std::min<uint64_t>(kHeaderRead, headerSize - offset), &fixed)) {
    return damage(where + "header past the end of the file");
  }
  if (fixed.compare(0, 4, kSignature, 4) != 0) return damage(where + "no header signature");
  MsgHeader h = decodeMsgHeader(fixed);
  if (h.attribute & JAM_DELETED) {
    fail(MsgStatus::kNotFound, request_.path + ": message " + std::to_string(number) + " deleted");
    return false;
  }
  std::string raw;
  if (h.subfieldLen > kMaxSubfields ||
      offset + kMsgHeaderSize + h.subfieldLen > static_cast<uint64_t>(headerSize) ||
      !(kMsgHeaderSize + h.subfieldLen <= fixed.size()
            ? (raw = fixed.substr(kMsgHeaderSize, h.subfieldLen), true)
            : jhr_.readAt(offset + kMsgHeaderSize, h.subfieldLen, &raw)) ||
      !decodeSubfields(raw, &msg->subfields)) {
    return damage(where + "subfields past the end of the header");
  }
  int64_t textSize = jdt_.size();
  std::string text;
  if (h.txtLen > kMaxText ||
      static_cast<uint64_t>(h.offset) + h.txtLen > static_cast<uint64_t>(textSize) ||
      !jdt_.readAt(h.offset, h.txtLen, &text)) {
    return damage(where + "text past the end of the .jdt");
  }
  msg->headerOffset = offset;
  msg->stored = h;

  XMSG& x = msg->header_;
  x.attr = toFtsAttributes(h.attribute);
  bool netmail = (h.attribute & JAM_TYPENET) || (!(h.attribute & JAM_TYPEECHO) && !echo());
  std::tm written = fromUnixStamp(h.dateWritten);
  x.dateWritten = toDosStamp(written);
  x.ftscDate = formatFtsDate(written);
  if (h.dateProcessed) x.dateArrived = toDosStamp(fromUnixStamp(h.dateProcessed));
  x.replyTo = h.replyTo;
  x.umsgid = h.messageNumber;
  std::string control, trailer;
  for (const Subfield& f : msg->subfields) {
    switch (f.id) {
      case kOAddress:
        if (auto a = parseNetAddr(f.data)) x.orig = *a;
        break;
      case kDAddress:
        if (auto a = parseNetAddr(f.data)) x.dest = *a;
        break;
      case kSenderName:
        x.from = f.data;
        break;
      case kReceiverName:
        x.to = f.data;
        break;
      case kSubject:
        x.subj = f.data;
        break;
      case kMsgId:
        control += "\x01MSGID: " + f.data;
        break;
      case kReplyId:
        control += "\x01REPLY: " + f.data;
        break;
      case kPid:
        control += "\x01PID: " + f.data;
        break;
      case kFtsKludge:
        control += "\x01" + f.data;
        break;
      case kFlags:
        control +=
            "\x01"
            "FLAGS " +
            f.data;
        break;
      case kTzutc:
        control += "\x01TZUTC: " + f.data;
        break;
      case kSeenBy2d:
        trailer += "SEEN-BY: " + f.data + "\r";
        break;
      case kPath2d:
        trailer += "\x01PATH: " + f.data + "\r";
        break;
      default:
        break;
    }
  }
  if (netmail) {
    std::string addressing = "\x01INTL " + formatNetAddr3d(x.dest) + " " + formatNetAddr3d(x.orig);
    if (x.orig.point)
      addressing +=
          "\x01"
          "FMPT " +
          std::to_string(x.orig.point);
    if (x.dest.point) addressing += "\x01TOPT " + std::to_string(x.dest.point);
    control = addressing + control;
  }
  // Control information never holds a line end or a NUL.
  for (char& c : control) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  msg->control_ = std::move(control);
  msg->body_ = std::move(text) + trailer;
  return true;
}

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
  putU32(fixed, 12, active + static_cast<uint32_t>(delta));
  return jhr_.writeAt(8, std::string_view(fixed).substr(8, 8));
}

uint32_t JamArea::append(const MsgHeader& header, const std::string& subfields,
                         const std::string& text, uint32_t toCrc) {
  if (!lock()) return 0;
  uint32_t base = 0;
  uint64_t count = 0;
  std::string fixed;
  int64_t indexEnd = -1;
  int64_t textEnd = jdt_.size(), headerEnd = jhr_.size();
  uint32_t number = 0;
  bool ok = textEnd >= 0 && headerEnd >= 0 && readCounts(&base, &count, &fixed, &indexEnd) &&
            base + count <= 0xffffffffull && textEnd + text.size() <= 0xffffffffull &&
            headerEnd + kMsgHeaderSize + subfields.size() <= 0xffffffffull;
  if (ok) {
    number = static_cast<uint32_t>(base + count);
    MsgHeader h = header;
    h.messageNumber = number;
    h.offset = static_cast<uint32_t>(textEnd);
    std::string record;
    appendU32(record, toCrc);
    appendU32(record, static_cast<uint32_t>(headerEnd));
    ok = jdt_.writeAt(textEnd, text) && jhr_.writeAt(headerEnd, encodeMsgHeader(h) + subfields) &&
         jdx_.writeAt(static_cast<int64_t>(count) * 8, record) && bumpCounters(+1, fixed);
  }
  if (!ok) {
    // Leave the base as it was before this message.
    if (textEnd >= 0) jdt_.truncate(textEnd);
    if (headerEnd >= 0) jhr_.truncate(headerEnd);
    if (indexEnd >= 0) jdx_.truncate(indexEnd);
    fail(MsgStatus::kIoError, jhr_.error().empty() ? jdt_.error() : jhr_.error());
    number = 0;
  }
  jhr_.unlockFirstByte();
  return number;
}

int JamArea::killMsg(uint32_t number) {
  JamMsg msg(*this, number, MOPEN_RW);
  if (!lock()) return -1;
  bool ok = loadMessage(number, &msg);
  if (ok) {
    std::string attribute;
    appendU32(attribute, msg.stored.attribute | JAM_DELETED);
    ok = jhr_.writeAt(msg.headerOffset + 52, attribute) && bumpCounters(-1);
    if (!ok) fail(MsgStatus::kIoError, jhr_.error());
  }
  jhr_.unlockFirstByte();
  return ok ? 0 : -1;
}

int JamArea::rewrite(JamMsg& msg, const XMSG& header) {
  if (!lock()) return -1;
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
    uint32_t jamOnly = h.attribute & ~toJamAttributes(0xffff);
    h.attribute = jamOnly | toJamAttributes(header.attr);
    if ((h.attribute & JAM_READ) && !(current.stored.attribute & JAM_READ)) {
      h.dateReceived = nowAsJamTime();
    }
    std::string encoded = encodeSubfields(fields);
    bool sameSize = encoded.size() == h.subfieldLen;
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
      ok = headerEnd > 0 && readCounts(&base, &count) &&
           jhr_.writeAt(headerEnd, encodeMsgHeader(h) + encoded) &&
           jdx_.writeAt(static_cast<int64_t>(msg.umsgidNumber() - base) * 8, record) &&
           jhr_.writeAt(current.headerOffset, encodeMsgHeader(old));
    }
    ok = ok && bumpCounters(0);
    if (!ok) fail(MsgStatus::kIoError, jhr_.error());
  }
  jhr_.unlockFirstByte();
  return ok ? 0 : -1;
}

int JamMsg::rewriteHeader(const XMSG& header) {
  return area_.rewrite(*this, header) == 0 ? 0 : fail(area_.status());
}

int JamMsg::storeNew() {
  bool netmail = !area_.echo();
  std::string body = body_;
  std::vector<Subfield> fields = subfieldsOf(header_, netmail, control_, &body);
  MsgHeader h;
  for (const Subfield& f : fields) {
    if (f.id == kMsgId) h.msgIdCrc = jamCrc(f.data);
    if (f.id == kReplyId) h.replyCrc = jamCrc(f.data);
  }
  std::optional<std::tm> written = parseFtsDate(header_.ftscDate);
  h.dateWritten = toUnixStamp(written ? *written : fromDosStamp(header_.dateWritten));
  h.dateProcessed = nowAsJamTime();
  h.attribute = toJamAttributes(header_.attr) | (netmail ? JAM_TYPENET : JAM_TYPEECHO);
  h.replyTo = header_.replyTo;
  std::string encoded = encodeSubfields(fields);
  h.subfieldLen = static_cast<uint32_t>(encoded.size());
  h.txtLen = static_cast<uint32_t>(body.size());
  number_ = area_.append(h, encoded, body, jamCrc(header_.to));
  if (!number_) return fail(area_.status());
  return 0;
}

}  // namespace

std::unique_ptr<MsgArea> openJamArea(const OpenRequest& request, MsgStatus* status,
                                     std::string* err) {
  auto area = std::make_unique<JamArea>(request);
  *status = area->open(err);
  if (*status != MsgStatus::kOk) return nullptr;
  return area;
}

}  // namespace msgbase
