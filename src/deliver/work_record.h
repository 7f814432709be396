// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The record of one file's distribution (placing, files.bbs, the links to serve, commands),
// kept in the work directory from before the file leaves its source until all of it is done, so
// that a later run finishes what an interrupted or failing one began.
//
// A record is a text file of lines, written once and then only appended to, one line per step
// done; a line cut short by a crash has no line end and is ignored. docs/interrupted-runs.md
// describes the lines.
#ifndef MOVRA_DELIVER_WORK_RECORD_H_
#define MOVRA_DELIVER_WORK_RECORD_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/config.h"
#include "deliver/work_unit.h"
#include "run/state_files.h"
#include "tic/tic.h"

namespace movra {

// The process id that a name of the work directory carries after `prefix` ("job-", "owner-"),
// or 0.
pid_t workFileOwner(const std::string& name, const std::string& prefix);
// Whether the run of that id is over, so that what it left is ours to finish. (Our own id is
// that of an earlier process: a run looks before it makes anything.)
bool runIsOver(pid_t pid);

// The identity (deliver/work_unit.h) of the file at `path`, and whether the file there is still
// the one `identity` was taken of.
bool identify(const std::string& path, FileIdentity* identity);
bool sameFile(const std::string& path, const FileIdentity& identity);

// An open record of this run: made before the first step, appended to as steps are done.
class WorkJournal {
 public:
  // Writes the new record (with the steps already done and the links already chosen) into the
  // work directory; null (with `err`) when it cannot be written, in which case nothing is left.
  static std::unique_ptr<WorkJournal> create(const corvane::Config& config, WorkRecord record,
                                             std::string* err);
  // Takes up a record read by readWorkRecord, to append to it.
  static std::unique_ptr<WorkJournal> resume(WorkRecord record, std::string* err);
  ~WorkJournal();
  WorkJournal(const WorkJournal&) = delete;
  WorkJournal& operator=(const WorkJournal&) = delete;

  WorkRecord& record() { return record_; }
  // Taken up from an earlier run or an earlier attempt (resume), not made now.
  bool resumed() const { return resumed_; }
  bool isDone(WorkStep step) const { return record_.isDone(step); }

  // Each appends one line; false when it cannot be written (the step is done all the same,
  // a later run sees it as not done and checks again).
  bool note(WorkStep step);
  // As note, for a step that does no harm when a later run does it again (it did nothing, or
  // doing it twice gives the same result): its line goes out with the next line written, or
  // not at all when the record is removed first. While served lines wait (servedLater), it
  // waits with them: a "done forwarded" must not outlive a lost flow line either.
  void noteLater(WorkStep step);
  // The TIC as sent and the links to serve, with a TIC file name for each.
  bool chooseLinks(const TicRecord& forwarded, const std::vector<std::string>& addresses);
  // A new TIC file name for a link, when the chosen one was taken.
  bool renameTic(const std::string& address, const std::string& ticName);
  // A link served where nothing in the outbound could be lost (the link is gone, or its
  // forward was found there).
  bool served(const std::string& address);
  // A link served by a flow line or TIC file just written: the line waits for writeServed, since
  // a power loss may keep a record line written now and lose the flow line and TIC file it
  // vouches for, and a later run would not serve the link again. Without writeServed it is not
  // written at all: a later run taking the record up looks in the outbound (hasForward).
  void servedLater(const std::string& address);
  // Writes the lines servedLater kept back, once what they vouch for is durable (the toss
  // batch's forwarding commit); true when there were none or they are written.
  bool writeServed();
  // The size of the announcement list before its entry is written (-1: there is none yet).
  bool noteAnnFrom(int64_t size);

  // The TIC file name chosen for the link, or empty when it has none.
  std::string ticNameFor(const std::string& address) const;

  // Writes what noteLater held back and closes the file (the record stays until remove(); a
  // line noted later opens it again).
  void close();
  // Removes the record: the work is finished.
  void remove();

 private:
  explicit WorkJournal(WorkRecord record) : record_(std::move(record)) {}
  bool append(const std::string& text);

  WorkRecord record_;
  int fd_ = -1;
  std::string later_;   // lines of noteLater not written yet
  std::string served_;  // lines of servedLater, kept back until writeServed
  bool resumed_ = false;
};

enum class ReadWorkResult {
  kRead = 0,
  kNotBegun = 1,     // cut short while it was made: no work had begun
  kUnreadable = -1,  // with `err`
  kRefused = -2,     // read, but it names a path outside the node's directories (why in
                     // `err`): no run may act on it
};
// Reads the record at `path` and checks the paths it names (deliver/work_record_check.h); a
// ReadWorkResult.
ReadWorkResult readWorkRecord(corvane::Config& config, const std::string& path, WorkRecord* record,
                              std::string* err);

// The names of records in the work directory start with this, the process id of their run and a
// counter following ("job-4242-7").
constexpr char kWorkRecordPrefix[] = "job-";

// The name a refused record is kept under in the work directory: its own after "bad-", so that
// no run takes it for work and the sysop can look at it.
constexpr char kRefusedRecordPrefix[] = "bad-";
// Logs at level 9 why the record at `path` is refused and keeps it aside under its refused
// name; false (logged) when it cannot be moved.
bool setAsideWorkRecord(const std::string& path, const std::string& why);

// Notes the record at `path`, which a closed journal left, reported: its file is in a new-files
// report, a later run must not list it again. True also when the record is gone (its work is
// finished); false (logged) when it cannot be noted.
bool markWorkReported(corvane::Config& config, const std::string& path);

}  // namespace movra

#endif  // MOVRA_DELIVER_WORK_RECORD_H_
