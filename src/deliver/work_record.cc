// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/work_record.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <limits>
#include <system_error>

#include "corvane/decimal.h"
#include "corvane/file_descriptor.h"
#include "corvane/files.h"
#include "corvane/log.h"
#include "corvane/own_directory.h"
#include "corvane/paths.h"
#include "corvane/strings.h"
#include "deliver/work_record_check.h"
#include "msgbase/durable.h"
#include "msgbase/file_io.h"
#include "msgbase/file_system.h"
#include "os/process.h"

namespace movra {
namespace {

// readWorkRecord compares this whole with a record's first line, so changing the text makes every
// record still lying in the work directory kUnreadable.
constexpr char kHeader[] = "movra work 1";

struct StepName {
  WorkStep step;
  const char* name;
};
// These words are what stands in the records. A step without an entry would be written as "done "
// and a word not listed here is skipped on reading, so in both cases a later run sees the step as
// not done.
constexpr StepName kSteps[] = {
    {WorkStep::kPlaced, "placed"},       {WorkStep::kDescribed, "described"},
    {WorkStep::kAnnounced, "announced"}, {WorkStep::kForwarded, "forwarded"},
    {WorkStep::kCommands, "commands"},   {WorkStep::kSaved, "saved"},
    {WorkStep::kReported, "reported"},
};

const char* stepName(WorkStep step) {
  for (const StepName& s : kSteps) {
    if (s.step == step) return s.name;
  }
  return "";
}

// The TIC's lines without their line ends, each after `prefix`.
std::string ticLines(const char* prefix, TicRecord tic) {
  // `tic` is a copy, so the caller's record keeps its password.
  tic.password.clear();  // each link gets its own; the sender's stays out of the record
  std::string text = ticText(tic);
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // Text that does not end in CR LF still gives its last line; `start` then passes the end and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    out += prefix;
    out.append(text, start, end - start);
    out += '\n';
    start = end + 2;
  }
  return out;
}

// The order of the four numbers is the one parseIdentity scans: device 5, inode 77, size 1000,
// mtime 9 become "5 77 1000 9".
std::string identityText(const FileIdentity& id) {
  return std::to_string(id.device) + " " + std::to_string(id.inode) + " " +
         std::to_string(id.size) + " " + std::to_string(id.mtime);
}

// Fills `id` only when all four numbers were read; readWorkRecord ignores the result, so a damaged
// "ticid" line leaves the identity as it was.
bool parseIdentity(const std::string& text, FileIdentity* id) {
  unsigned long long device = 0, inode = 0;
  long long size = 0, mtime = 0;
  if (std::sscanf(text.c_str(), "%llu %llu %lld %lld", &device, &inode, &size, &mtime) != 4) {
    return false;
  }
  id->device = static_cast<dev_t>(device);
  id->inode = static_cast<ino_t>(inode);
  id->size = static_cast<off_t>(size);
  id->mtime = static_cast<time_t>(mtime);
  return true;
}

// The lines of `text` that end with a line feed; a last line cut short by a crash is left out.
// A power loss may leave lines it cut short as NUL bytes, after which later lines were
// appended: what comes before the last NUL of a line is no line of its own.
std::vector<std::string> wholeLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\nb\nc" gives "a" and "b": after the second line end nothing more is found, and "c" is
  // dropped.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    // For example "do", two NULs and "done saved" on one line leave "done saved", so the step
    // appended after the power loss still counts.
    if (size_t nul = line.find_last_of('\0'); nul != std::string::npos) line.erase(0, nul + 1);
    lines.push_back(std::move(line));
  }
  return lines;
}

// The TIC as forwarded and the links chosen, each with its TIC file's name.
std::string linksText(const WorkRecord& r) {
  std::string text = ticLines("F ", r.forwarded);
  for (const std::string& address : r.linkOrder) {
    // at() throws for an address missing from `links`, so each address in linkOrder must have its
    // entry there.
    text += "L " + address + " " + r.links.at(address).ticName + "\n";
  }
  return text + "links\n";
}

std::string annFromLine(int64_t size) {
  return "annfrom " + std::to_string(size) + "\n";
}

// The head up to "begin" is what a run needs to take the work up; everything after it has the form
// that is also appended step by step, so one reader serves both.
std::string recordText(const WorkRecord& r) {
  std::string text = std::string(kHeader) + "\n";
  text += "pid " + std::to_string(r.pid) + "\n";
  text += "made " + std::to_string(r.made) + "\n";
  text += "mode " + std::to_string(static_cast<int>(r.mode)) + "\n";
  text += "area " + r.area + "\n";
  if (!r.ticPath.empty()) {
    text += "tic " + r.ticPath + "\n";
    text += "ticid " + identityText(r.ticIdentity) + "\n";
  }
  text += "source " + r.source + "\n";
  text += "destination " + r.destination + "\n";
  text += "forward " + r.forwardPath + "\n";
  if (!r.annFile.empty()) text += "annfile " + r.annFile + "\n";
  if (r.annFrom) text += annFromLine(*r.annFrom);
  text += ticLines("T ", r.tic);
  // Must follow the whole head: without this line the reader answers kNotBegun, so a head cut
  // short is never acted on.
  text += "begin\n";
  for (WorkStep step : r.done) text += std::string("done ") + stepName(step) + "\n";
  if (r.linksChosen) text += linksText(r);
  return text;
}

// A process id from a record or its name; 0 for a number no process here can have.
pid_t processId(std::optional<int64_t> number) {
  // The range is checked before the cast, which could otherwise turn too large a number into the
  // id of some other process.
  if (!number || *number <= 0 || *number > std::numeric_limits<pid_t>::max()) return 0;
  return static_cast<pid_t>(*number);
}

}  // namespace

// With prefix "job-", the name "job-4242-7" leaves "4242-7", whose leading number gives 4242. A
// name with another prefix gives 0, which runIsOver never calls over.
pid_t workFileOwner(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  return processId(corvane::decimalPrefix(std::string_view(name).substr(prefix.size())));
}

bool runIsOver(pid_t pid) {
  if (pid <= 0) return false;
  return pid == getpid() || processEnded(pid);
}

// stat follows symbolic links, so the identity is that of the file a link leads to. On failure
// `identity` is untouched and errno tells why.
bool identify(const std::string& path, FileIdentity* identity) {
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0) return false;
  identity->device = st.st_dev;
  identity->inode = st.st_ino;
  identity->size = st.st_size;
  identity->mtime = st.st_mtime;
  return true;
}

// A file that is gone or cannot be looked at counts as not the same, and so does a copy with equal
// content, since its inode differs.
bool sameFile(const std::string& path, const FileIdentity& identity) {
  FileIdentity now;
  return identify(path, &now) && now.device == identity.device && now.inode == identity.inode &&
         now.size == identity.size && now.mtime == identity.mtime;
}

std::unique_ptr<WorkJournal> WorkJournal::create(const corvane::Config& config, WorkRecord record,
                                                 std::string* err) {
  // Shared by all journals of the process, so that two of them, even in different threads, never
  // try the same name.
  static std::atomic<unsigned> counter{0};
  std::string dir = workDirectory(config);
  record.pid = getpid();
  record.made = static_cast<int64_t>(std::time(nullptr));
  std::string text = recordText(record);
  // One retry at most, with a new number each time: when job-4242-0 is left from an earlier
  // process, job-4242-1 is tried. Should that exist too, the loop ends and the creation fails with
  // EEXIST.
  for (int attempt = 0; attempt < 2; ++attempt) {
    record.path = dir + kWorkRecordPrefix + std::to_string(record.pid) + "-" +
                  std::to_string(counter.fetch_add(1));
    int fd = corvane::createNewFile(record.path, 0600);
    // Only the first attempt may make the missing work directory; if the file still cannot be
    // created after that, making it again would not help.
    if (fd < 0 && errno == ENOENT && attempt == 0 && corvane::makeOwnDirectory(config, dir) == 0) {
      continue;
    }
    if (fd < 0 && errno == EEXIST) continue;  // a record of an earlier process of the same id
    if (fd < 0) break;
    std::unique_ptr<WorkJournal> journal(new WorkJournal(std::move(record)));
    journal->fd_ = fd;
    if (!journal->append(text)) {
      // Removing the file makes system calls that may change errno, and the message below needs
      // the one of the failed write.
      int errnum = errno;
      journal->remove();
      errno = errnum;
      break;
    }
    msgbase::noteWritten(journal->record_.path);
    return journal;
  }
  if (err) *err = record.path + ": " + std::generic_category().message(errno);
  return nullptr;
}

// The file is opened before `record` is moved into the journal, so its path is still there for the
// message. The steps and links read from the file stay as they are and nothing is written yet.
std::unique_ptr<WorkJournal> WorkJournal::resume(WorkRecord record, std::string* err) {
  int fd = corvane::reopenForAppend(record.path);
  if (fd < 0) {
    if (err) *err = record.path + ": " + std::generic_category().message(errno);
    return nullptr;
  }
  std::unique_ptr<WorkJournal> journal(new WorkJournal(std::move(record)));
  journal->fd_ = fd;
  journal->resumed_ = true;
  msgbase::noteWritten(journal->record_.path);
  return journal;
}

// Writes out what noteLater held back but drops waiting served lines. The file itself stays, so a
// journal destroyed without remove() leaves its work for a later run.
WorkJournal::~WorkJournal() {
  close();
}

// Opens the file again if close() was called. Lines held back by noteLater go out ahead of `line`,
// in one text; an empty `line` writes just those. If the file cannot be opened they stay held
// back, but once writing starts they are not tried again.
bool WorkJournal::append(const std::string& line) {
  if (fd_ < 0) fd_ = corvane::reopenForAppend(record_.path);
  if (fd_ < 0) return false;
  std::string text = std::move(later_) + line;
  // A string moved from has no specified content, so it must be emptied or old lines could be
  // written twice.
  later_.clear();
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A line cut short is ignored by the reader; the line end after it starts the next one.
      if (done > 0) (void)!::write(fd_, "\n", 1);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The step is marked in memory before the write, so this run treats it as done even when the line
// is lost.
bool WorkJournal::note(WorkStep step) {
  if (!record_.isDone(step)) record_.done.push_back(step);
  return append(std::string("done ") + stepName(step) + "\n");
}

// For example noteLater(kSaved) and then note(kReported) write "done saved" and "done reported"
// together, in that order.
void WorkJournal::noteLater(WorkStep step) {
  if (!record_.isDone(step)) record_.done.push_back(step);
  (served_.empty() ? later_ : served_) += std::string("done ") + stepName(step) + "\n";
}

// linksText ends with the "links" line, without which the reader ignores the F and L lines: a
// choice cut short by a crash counts as none made.
bool WorkJournal::chooseLinks(const TicRecord& forwarded, const std::vector<std::string>& links) {
  record_.chooseLinks(forwarded, links);
  return append(linksText(record_));
}

// The earlier L line stays in the file; the reader takes the name of the last one for an address
// and keeps the link's place in the order.
bool WorkJournal::renameTic(const std::string& address, const std::string& ticName) {
  record_.links[address].ticName = ticName;
  return append("L " + address + " " + ticName + "\n");
}

bool WorkJournal::served(const std::string& address) {
  record_.links[address].served = true;
  return append("S " + address + "\n");
}

// In memory the link is served at once, so this run does not take it again; only the line in the
// file waits.
void WorkJournal::servedLater(const std::string& address) {
  record_.links[address].served = true;
  served_ += "S " + address + "\n";
}

bool WorkJournal::writeServed() {
  if (served_.empty()) return true;
  std::string lines;
  // Emptied before the write, so lines that fail are not kept for another try, and a noteLater
  // after this goes to `later_` again.
  lines.swap(served_);
  bool written = append(lines);
  msgbase::noteWritten(record_.path);  // the commit after the forwarding's must take it
  close();
  return written;
}

bool WorkJournal::noteAnnFrom(int64_t size) {
  record_.annFrom = size;
  return append(annFromLine(size));
}

// Looks up with find, since operator[] would add an entry for a link that was never chosen.
std::string WorkJournal::ticNameFor(const std::string& address) const {
  auto found = record_.links.find(address);
  return found == record_.links.end() ? std::string() : found->second.ticName;
}

void WorkJournal::close() {
  // Must come before the descriptor is closed; when it is closed already, append opens the file
  // once more for these lines.
  if (!later_.empty()) append("");
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void WorkJournal::remove() {
  // Both are emptied before close(), which would otherwise write held-back lines to, and perhaps
  // reopen, a file about to go.
  later_.clear();  // nothing of it is needed any more
  served_.clear();
  close();
  if (!msgbase::removeFile(record_.path)) {
    // A later run takes it up, finds the work done and removes it.
    corvane::w_log('9', "Cannot remove the work record %s: %s", record_.path.c_str(),
                   std::generic_category().message(errno).c_str());
  }
}

// Goes through the lines in order, a later one replacing an earlier of the same key, and skips
// keys it does not know. `err` must not be null; it is set for kUnreadable and kRefused but not
// for kNotBegun.
ReadWorkResult readWorkRecord(corvane::Config& config, const std::string& path, WorkRecord* record,
                              std::string* err) {
  msgbase::RandomFile file;
  std::string text;
  int64_t size = -1;
  if (!file.open(path, msgbase::OpenMode::kRead) || (size = file.size()) < 0 ||
      !file.readAt(0, static_cast<size_t>(size), &text)) {
    *err = file.error();
    return ReadWorkResult::kUnreadable;
  }
  std::vector<std::string> lines = wholeLines(text);
  if (lines.empty()) return ReadWorkResult::kNotBegun;  // not one whole line: cut short at once
  if (lines[0] != kHeader) {
    *err = path + ": not a work record";
    return ReadWorkResult::kUnreadable;
  }
  *record = WorkRecord();
  record->path = path;
  std::vector<std::string> accepted, forwarded;
  bool begun = false, linksDone = false;
  std::vector<std::pair<std::string, std::string>> chosen;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Split at the first blank only, so a path may contain blanks: "source /in/my file.zip" gives
    // "/in/my file.zip". A line without one, such as "begin", is all key.
    size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "pid") {
      record->pid = processId(corvane::parseDecimal(value));
    } else if (key == "made") {
      record->made = corvane::parseDecimal(value).value_or(0);
    } else if (key == "mode") {
      // Kept as read: a number no mode has is refused by the record's check.
      record->mode = static_cast<ForwardMode>(
          std::clamp<int64_t>(corvane::parseDecimal(value).value_or(0),
                              std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    } else if (key == "area") {
      record->area = value;
    } else if (key == "tic") {
      record->ticPath = value;
    } else if (key == "ticid") {
      parseIdentity(value, &record->ticIdentity);
    } else if (key == "source") {
      record->source = value;
    } else if (key == "destination") {
      record->destination = value;
    } else if (key == "forward") {
      record->forwardPath = value;
    } else if (key == "annfile") {
      record->annFile = value;
    } else if (key == "annfrom") {
      if (std::optional<int64_t> from = corvane::parseDecimal(value)) record->annFrom = *from;
    } else if (key == "T") {
      accepted.push_back(value);
    } else if (key == "begin") {
      begun = true;
    } else if (key == "done") {
      for (const StepName& s : kSteps) {
        if (value == s.name && !record->isDone(s.step)) record->done.push_back(s.step);
      }
    } else if (key == "F") {
      forwarded.push_back(value);
    } else if (key == "L") {
      // Split at the last blank: "2:240/1 ab12.tic" gives the address "2:240/1" and the name
      // "ab12.tic". The pairs are kept aside until a "links" line shows that the list is whole.
      size_t space = value.rfind(' ');
      if (space != std::string::npos)
        chosen.emplace_back(value.substr(0, space), value.substr(space + 1));
    } else if (key == "links") {
      linksDone = true;
    } else if (key == "S") {
      // May create the link's entry before its name is known; the name is filled in below without
      // touching this mark.
      record->links[value].served = true;
    }
  }
  if (!begun) return ReadWorkResult::kNotBegun;
  // A TIC file passed on belongs to no area here, so only that mode may leave the area empty; a
  // destination is needed in every mode.
  if ((record->area.empty() && record->mode != ForwardMode::kPassOn) ||
      record->destination.empty()) {
    *err = path + ": no area or destination";
    return ReadWorkResult::kUnreadable;
  }
  readTicLines(config, accepted, &record->tic);
  if (linksDone) {
    record->linksChosen = true;
    readTicLines(config, forwarded, &record->forwarded);
    for (const auto& [address, name] : chosen) {
      // A renamed TIC file has two L lines for its address: the link is listed once, at its first
      // place, and the second name wins.
      if (std::find(record->linkOrder.begin(), record->linkOrder.end(), address) ==
          record->linkOrder.end()) {
        record->linkOrder.push_back(address);
      }
      record->links[address].ticName = name;
    }
  }
  // Comes last because the checks need the parsed TIC, the mode, the steps done and the links.
  // `record` is filled in even when it is refused.
  if (std::string why = workRecordPathError(config, *record); !why.empty()) {
    *err = why;
    return ReadWorkResult::kRefused;
  }
  return ReadWorkResult::kRead;
}

bool setAsideWorkRecord(const std::string& path, const std::string& why) {
  // "job-4242-7" becomes "bad-job-4242-7" in the same directory, which no longer starts with the
  // prefix of work records.
  std::string aside = std::string(corvane::directoryPart(path)) + kRefusedRecordPrefix +
                      corvane::GetFilenameFromPathname(path);
  corvane::w_log('9', "Refusing the work record %s: %s; it is kept as %s", path.c_str(),
                 why.c_str(), aside.c_str());
  std::string err;
  if (corvane::move_file(path, aside, &err) != 0) {
    corvane::w_log('9', "Cannot keep the work record %s aside: %s", path.c_str(), err.c_str());
    return false;
  }
  return true;
}

// Reads the record afresh and appends one line through a journal of its own, whose destructor
// closes the file on return.
bool markWorkReported(corvane::Config& config, const std::string& path) {
  if (!msgbase::fexist(path)) return true;
  WorkRecord record;
  std::string err;
  std::unique_ptr<WorkJournal> journal;
  ReadWorkResult read = readWorkRecord(config, path, &record, &err);
  // Work that never began has nothing a later run could report, so there is nothing to note.
  if (read == ReadWorkResult::kNotBegun) return true;
  if (read == ReadWorkResult::kRead) journal = WorkJournal::resume(std::move(record), &err);
  if (journal && journal->note(WorkStep::kReported)) return true;
  // With a journal it was the write that failed, and errno tells why; without one, `err` already
  // holds the reason from reading or reopening.
  if (journal) err = path + ": " + std::generic_category().message(errno);
  corvane::w_log('9', "Cannot note the work record %s reported: %s", path.c_str(), err.c_str());
  return false;
}

}  // namespace movra
