// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// *.MSG areas (FTS-0001 stored messages): a directory of N.msg files, N being the message
// number. Zone and point live in the INTL, FMPT and TOPT kludges of netmail.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "msgbase/backends.h"
#include "msgbase/bytes.h"
#include "msgbase/control.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "msgbase/held_message.h"
#include "msgbase/netaddr.h"
#include "msgbase/temporaries.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSdmHeaderSize = 190;
constexpr int64_t kMaxMessageFile = 64 << 20;  // refuse to load anything larger
constexpr uint32_t kFirstNumber = 2;           // 1.msg is the high-water record of echo processors

// The number of an "N.msg" name (any case), or 0.
uint32_t messageNumber(const std::string& name) {
  // Five characters are one digit plus ".msg"; fourteen leave ten digits, the length of
  // 4294967295, so the 64-bit sum below cannot overflow.
  if (name.size() < 5 || name.size() > 14) return 0;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext != ".msg") return 0;
  uint64_t number = 0;
  for (size_t i = 0; i + 4 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + static_cast<uint64_t>(name[i] - '0');
  }
  return number > 0 && number <= 0xffffffffu ? static_cast<uint32_t>(number) : 0;
}

std::string noStoredMessage(const std::string& path, int64_t size) {
  return path + ": " + std::to_string(size) + " bytes is no stored message (header is 190 bytes)";
}

struct Addressing {
  NetAddr orig, dest;
};

// Zone and point of a netmail from its addressing kludges; the header's node and net stay.
void applyAddressingKludges(std::string_view control, XMSG* h) {
  // These defaults remain when no usable kludge follows.
  h->orig.zone = h->dest.zone = defaultZone();
  h->orig.point = h->dest.point = 0;
  for (std::string_view item : controlItems(control)) {
    if (item.rfind("INTL ", 0) == 0) {
      std::string_view rest = item.substr(5);
      size_t blank = rest.find(' ');
      if (blank == std::string_view::npos) continue;
      // INTL names the destination first, then the origin. Both must parse before either is
      // applied, so a malformed item changes nothing.
      auto dest = parseNetAddr(rest.substr(0, blank));
      auto orig = parseNetAddr(rest.substr(blank + 1));
      if (!dest || !orig) continue;
      h->dest.zone = dest->zone;
      h->dest.net = dest->net;
      h->dest.node = dest->node;
      h->orig.zone = orig->zone;
      h->orig.net = orig->net;
      h->orig.node = orig->node;
    } else if (item.rfind("FMPT ", 0) == 0 || item.rfind("TOPT ", 0) == 0) {
      // Text without a leading number reads as 0, meaning no point. Values above 65535 are
      // skipped, not truncated.
      unsigned long point = std::strtoul(std::string(item.substr(5)).c_str(), nullptr, 10);
      if (point > 0xffff) continue;
      (item[0] == 'F' ? h->orig : h->dest).point = static_cast<uint16_t>(point);
    }
  }
}

// The address in parentheses at the end of the last origin line of an echomail body.
std::optional<NetAddr> originAddress(std::string_view body) {
  std::string_view origin;
  for (size_t pos = 0; pos < body.size();) {
    size_t end = std::min(body.find('\r', pos), body.size());
    std::string_view line = body.substr(pos, end - pos);
    // Lines are split at '\r', so the '\n' of a CR LF pair turns up at the start of the next line.
    if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
    // Later matches replace earlier ones, so an origin line quoted higher up in the body loses to
    // the real one.
    if (line.rfind(" * Origin: ", 0) == 0) origin = line;
    pos = end + 1;
  }
  // Searching backwards picks the last pair of parentheses: " * Origin: Hub (north) (1:2/3)" gives
  // "1:2/3". Without an origin line `origin` is empty and both searches end in npos.
  size_t close = origin.rfind(')');
  size_t open = close == std::string_view::npos ? close : origin.rfind('(', close);
  if (open == std::string_view::npos) return std::nullopt;
  return parseNetAddr(origin.substr(open + 1, close - open - 1));
}

// Matches by prefix, so callers include the blank after the keyword to keep a longer word from
// matching.
bool hasItem(std::string_view control, std::string_view keyword) {
  for (std::string_view item : controlItems(control)) {
    if (item.rfind(keyword, 0) == 0) return true;
  }
  return false;
}

// The addressing kludges a netmail needs and does not have yet.
std::string missingAddressing(std::string_view control, const XMSG& h) {
  std::string lines;
  if (!hasItem(control, "INTL ")) {
    lines += "\x01INTL " + formatNetAddr3d(h.dest) + " " + formatNetAddr3d(h.orig) + "\r";
  }
  if (h.orig.point && !hasItem(control, "FMPT ")) {
    // The literal is split because 'F' is a hex digit: joined, the escape would read as \x01F. 'I'
    // and 'T' end the escape by themselves.
    lines +=
        "\x01"
        "FMPT " +
        std::to_string(h.orig.point) + "\r";
  }
  if (h.dest.point && !hasItem(control, "TOPT ")) {
    lines += "\x01TOPT " + std::to_string(h.dest.point) + "\r";
  }
  return lines;
}

// The 190-byte stored header; `old` supplies the fields the XMSG does not carry.
std::string sdmHeader(const XMSG& h, bool echo, std::string_view old) {
  std::string b(kSdmHeaderSize, '\0');
  // On a rewrite this preserves the two-byte fields at 164, 170 and 188, which nothing below sets.
  // In a new message they stay 0.
  if (old.size() >= kSdmHeaderSize) b.assign(old.substr(0, kSdmHeaderSize));
  putFixedString(b, 0, 36, h.from);
  putFixedString(b, 36, 36, h.to);
  putFixedString(b, 72, 72, h.subj);
  // The date text wins over dateWritten, so a date that load could not parse is written back as it
  // was read.
  std::string date = h.ftscDate;
  if (date.empty()) date = formatFtsDate(fromDosStamp(h.dateWritten));
  putFixedString(b, 144, 20, date);
  // An echomail's origin is in its origin line; other tossers leave its header addresses 0.
  NetAddr orig = echo ? NetAddr{} : h.orig, dest = echo ? NetAddr{} : h.dest;
  putU16(b, 166, dest.node);
  putU16(b, 168, orig.node);
  putU16(b, 172, orig.net);
  putU16(b, 174, dest.net);
  putU16(b, 176, dest.zone);
  putU16(b, 178, orig.zone);
  putU16(b, 180, dest.point);
  putU16(b, 182, orig.point);
  putU16(b, 184, static_cast<uint16_t>(h.replyTo));
  putU16(b, 186, static_cast<uint16_t>(h.attr & 0xffff));
  return b;
}

class SdmArea;

// One message of the area, either loaded whole from its file or new and stored through
// SdmArea::create. It holds a reference to the area, which must therefore outlive it.
class SdmMsg : public HeldMessage {
 public:
  SdmMsg(SdmArea& area, uint32_t number, int mode) : HeldMessage(number, mode), area_(area) {}
  // The call has to be in this destructor: once ~HeldMessage runs, virtual calls no longer reach
  // the overrides below.
  ~SdmMsg() override { storeIfHeld(); }
  bool load(const std::string& path);

 private:
  int storeNew() override;
  int rewriteHeader(const XMSG& header) override;

  SdmArea& area_;
  // Set by load; rewriteHeader opens the file again under this path.
  std::string path_;
  std::string stored_;  // the file as read
};

class SdmArea : public MsgArea {
 public:
  SdmArea(const OpenRequest& request) : request_(request) {
    dir_ = request.path;
    // The platform's separator, since a \\?\ path on Windows takes no '/'.
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    if (!dir_.empty() && dir_.back() != '/' && dir_.back() != separator) dir_.push_back(separator);
  }

  // Lists the message files. An area opened for writing also reports those too short for a
  // header (a power cut leaves a message file of 0 bytes when its data did not reach the disk):
  // they are left as they are, since another writer may be filling one, and new messages take
  // the next numbers.
  bool scan(std::string* err) {
    std::error_code ec;
    const bool writing = request_.mode == MSGAREA_CRIFNEC;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      uint32_t number = messageNumber(name);
      if (!number) continue;
      files_[number] = name;
      std::error_code sizeError;
      const uintmax_t size = writing ? it->file_size(sizeError) : kSdmHeaderSize;
      if (!sizeError && size < kSdmHeaderSize) {
        reporter().report(noStoredMessage(dir_ + name, static_cast<int64_t>(size)));
        std::error_code timeError;
        torn_.push_back({number, it->last_write_time(timeError)});
        if (timeError) torn_.pop_back();  // gone since it was listed
      }
    }
    if (ec) {
      *err = dir_ + ": " + ec.message();
      return false;
    }
    return true;
  }

  uint32_t numMsg() override { return files_.empty() ? 0 : files_.rbegin()->first; }
  uint32_t nextMsg(uint32_t after) override {
    status_ = MsgStatus::kOk;
    auto it = files_.upper_bound(after);
    return it == files_.end() ? 0 : it->first;
  }

  std::unique_ptr<MsgHandle> openMsg(int mode, uint32_t number) override {
    // A new message touches no file yet; it gets its number in storeNew.
    if (mode == MOPEN_CREATE && number == 0) {
      auto msg = std::make_unique<SdmMsg>(*this, 0, mode);
      return msg;
    }
    auto it = files_.find(number);
    if (it == files_.end())
      return fail(MsgStatus::kNotFound, "no message " + std::to_string(number));
    auto msg = std::make_unique<SdmMsg>(*this, number, mode);
    if (!msg->load(dir_ + it->second)) {
      status_ = msg->status();
      return nullptr;
    }
    status_ = MsgStatus::kOk;
    return msg;
  }

  int killMsg(uint32_t number) override {
    auto it = files_.find(number);
    if (it == files_.end()) {
      fail(MsgStatus::kNotFound, "no message " + std::to_string(number));
      return -1;
    }
    // The entry is erased only once the file is gone, so after a failed removal the message can
    // still be opened.
    if (!removeFile(dir_ + it->second)) {
      fail(MsgStatus::kIoError, "cannot remove " + it->second);
      return -1;
    }
    files_.erase(it);
    return 0;
  }

  std::vector<TornMessage> tornMessages() const override {
    std::vector<TornMessage> left;
    for (const TornMessage& torn : torn_) {
      if (files_.count(torn.number)) left.push_back(torn);
    }
    return left;
  }

  int close() override { return 0; }
  MsgStatus status() const override { return status_; }
  const std::string& error() const override { return error_; }

  const Reporter& reporter() const { return *request_.reporter; }
  bool echo() const { return request_.echo; }

  // Stores a new message file under the next free number, whole or not at all: the file is
  // written beside the area and then linked to its number, which fails when another writer took
  // the number first.
  uint32_t create(const std::string& content, MsgStatus* status) {
    std::string temp = temporaryName(dir_, "msgbase");
    RandomFile file;
    bool written = file.open(temp, OpenMode::kExclusive) && file.writeAt(0, content);
    error_ = file.error();
    file.close();
    uint32_t number = written ? claimNumber(temp, content) : 0;
    removeFile(temp);
    if (!number) *status = MsgStatus::kIoError;
    return number;
  }

 private:
  // Tries numbers upwards from one past the highest known, or from 2 in an empty area. If the map
  // ends at 7 but another program has since stored 8.msg, the link reports kExists and 9 is tried.
  // The test against 0 stops the loop when the number wraps.
  uint32_t claimNumber(const std::string& temp, const std::string& content) {
    uint32_t number = std::max(numMsg() + 1, kFirstNumber);
    for (int attempt = 0; attempt < 100000 && number != 0; ++attempt, ++number) {
      std::string name = std::to_string(number) + ".msg";
      LinkResult linked = linkNoReplace(temp, dir_ + name);
      if (linked == LinkResult::kFailed) linked = writeExclusive(dir_ + name, content);
      if (linked == LinkResult::kExists) continue;
      if (linked == LinkResult::kFailed) return 0;
      // Recorded at once, so that openMsg finds the message without another scan.
      files_[number] = name;
      return number;
    }
    error_ = dir_ + ": no free message number";
    return 0;
  }

  // Where the file system has no hard links: create the number's file exclusively.
  LinkResult writeExclusive(const std::string& path, const std::string& content) {
    RandomFile file;
    if (!file.open(path, OpenMode::kExclusive)) {
      error_ = file.error();
      return file.existsError() ? LinkResult::kExists : LinkResult::kFailed;
    }
    // A failed write removes the file again, so no truncated message keeps the number. The error
    // text is saved before the clean-up.
    if (file.writeAt(0, content)) return LinkResult::kDone;
    error_ = file.error();
    file.close();
    removeFile(path);
    return LinkResult::kFailed;
  }

  // Records the failure and returns nullptr, which lets openMsg return the call itself as an empty
  // handle.
  std::nullptr_t fail(MsgStatus status, const std::string& what) {
    status_ = status;
    error_ = dir_ + ": " + what;
    return nullptr;
  }

  OpenRequest request_;
  std::string dir_;
  std::map<uint32_t, std::string> files_;
  std::vector<TornMessage> torn_;  // found by scan(); killMsg may take some
  MsgStatus status_ = MsgStatus::kOk;
  std::string error_;
};

bool SdmMsg::load(const std::string& path) {
  path_ = path;
  RandomFile file;
  if (!file.open(path, mode_ == MOPEN_RW ? OpenMode::kReadWrite : OpenMode::kRead)) {
    status_ = MsgStatus::kIoError;
    return false;
  }
  int64_t size = file.size();
  if (size < static_cast<int64_t>(kSdmHeaderSize) || size > kMaxMessageFile) {
    area_.reporter().report(noStoredMessage(path, size));
    status_ = MsgStatus::kDamaged;
    return false;
  }
  if (!file.readAt(0, static_cast<size_t>(size), &stored_)) {
    status_ = MsgStatus::kIoError;
    return false;
  }
  std::string_view b = stored_;
  header_.from = getFixedString(b, 0, 36);
  header_.to = getFixedString(b, 36, 36);
  header_.subj = getFixedString(b, 72, 72);
  header_.ftscDate = getFixedString(b, 144, 20);
  if (auto date = parseFtsDate(header_.ftscDate)) header_.dateWritten = toDosStamp(*date);
  header_.dest.node = getU16(b, 166);
  header_.orig.node = getU16(b, 168);
  header_.orig.net = getU16(b, 172);
  header_.dest.net = getU16(b, 174);
  header_.replyTo = getU16(b, 184);
  header_.attr = getU16(b, 186);
  std::string_view text = b.substr(kSdmHeaderSize);
  text = text.substr(0, text.find('\0'));
  std::string_view body;
  control_ = CopyToControlBuf(text, &body);
  body_ = std::string(body);
  applyAddressingKludges(control_, &header_);
  if (area_.echo()) {
    if (auto origin = originAddress(body_)) header_.orig = *origin;
  }
  return true;
}

// Overwrites just the first 190 bytes in place, so the kludges and body in the file stay
// untouched. stored_ supplies the header bytes that XMSG does not carry.
int SdmMsg::rewriteHeader(const XMSG& header) {
  RandomFile file;
  if (!file.open(path_, OpenMode::kReadWrite) ||
      !file.writeAt(0, sdmHeader(header, area_.echo(), stored_))) {
    return fail(MsgStatus::kIoError);
  }
  return 0;
}

// Builds the whole file in memory: header, generated addressing kludges for netmail, the message's
// own kludges, body, and the NUL at which load stops. create returns 0 on failure, which becomes
// -1 here.
int SdmMsg::storeNew() {
  std::string content = sdmHeader(header_, area_.echo(), {});
  if (!area_.echo()) content += missingAddressing(control_, header_);
  content += CvtCtrlToKludge(control_);
  content += body_;
  content.push_back('\0');
  number_ = area_.create(content, &status_);
  return number_ ? 0 : -1;
}

}  // namespace

// Opens an existing directory in any mode, but creates a missing one only for MSGAREA_CRIFNEC. The
// area is handed out only after a complete scan, since its lookups rely on the map.
std::unique_ptr<MsgArea> openSdmArea(const OpenRequest& request, MsgStatus* status,
                                     std::string* err) {
  if (!direxist(request.path)) {
    if (request.mode != MSGAREA_CRIFNEC) {
      *status = MsgStatus::kNotFound;
      *err = request.path + ": no such message area";
      return nullptr;
    }
    if (_createDirectoryTree(request.path) != 0) {
      *status = MsgStatus::kIoError;
      *err = request.path + ": cannot create the message area";
      return nullptr;
    }
  }
  auto area = std::make_unique<SdmArea>(request);
  if (!area->scan(err)) {
    *status = MsgStatus::kIoError;
    return nullptr;
  }
  return area;
}

}  // namespace msgbase
