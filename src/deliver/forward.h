// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Forwarding a placed file to the links subscribed to its area: a fresh TIC file per link and an
// entry in the link's outbound (a flow-file line, or the file itself in the link's filebox).
#ifndef MOVRA_DELIVER_FORWARD_H_
#define MOVRA_DELIVER_FORWARD_H_

#include <string>
#include <vector>

#include "corvane/config.h"
#include "deliver/delivery.h"
#include "deliver/work_record.h"
#include "tic/tic.h"

namespace movra {

// Why a link may not have a file.
enum class ExportResult {
  kOk = 0,
  kLevel = 2,   // the link's level is below the area's
  kDenied = 3,  // export (or import) not allowed
  kNotSubscribed = 4,
  kPaused = 5,
};

ExportResult checkExport(const corvane::FileArea& area, const corvane::Link& link);
ExportResult checkImport(corvane::Config& config, const corvane::FileArea& area,
                         const corvane::Addr& address);

// True when no element of `list` equals `address` (also for an empty list).
bool addrNotInList(const std::vector<corvane::Addr>& list, const corvane::Addr& address);

// The TIC path line for `address` now: "addr seconds Www Mmm dd hh:mm:ss yyyy UTC version".
std::string makePathLine(const corvane::Addr& address, const std::string& versionString);

// The absolute form of the directory `dir` (with a trailing separator), worked out once a run:
// flow lines hold absolute paths, since the mailer resolves a relative one against its own
// directory, not ours.
const std::string& absoluteDirectory(Delivery& delivery, const std::string& dir);

// The link's address text and outbound names, worked out once a run.
const LinkNames& linkNamesOf(Delivery& delivery, const corvane::Link& link);

// The directory beside a link's flow file that holds its TIC files with ticDirPerLink: the flow
// file's path without its extension, ".sep" and the separator.
std::string separateTicDir(const corvane::Link& link);
std::string separateTicDir(const std::string& flowFile);

// Creates `dir` with its missing parents, once a run (a directory made is not made again).
void ensureDirectory(Delivery& delivery, const std::string& dir);

// Asks for the link's outbound: OutboundResult::kOutboundFree (the busy file is ours until the flow
// lines are written), OutboundResult::kOutboundBusy, or OutboundResult::kOutboundError when the
// busy file cannot be created (logged at level '9'; the caller decides what that means for its
// work).
corvane::OutboundResult openLinkOutbound(Delivery& delivery, corvane::Link& link, int flavour,
                                         int kind);
// Gives the outbound back: the busy file goes when `held` (openLinkOutbound gave
// OutboundResult::kOutboundFree). A busy file that stays is logged at level '9' and counted as a
// failure; a later run removes it. While delivery.holdOutbounds is set a busy file held is kept for
// the next forwarding to the link, until releaseHeldOutbounds; so is one holdLinkOutbound kept.
void releaseLinkOutbound(Delivery& delivery, corvane::Link& link, bool held = true);
// Keeps the busy file of the link's outbound (given free by openLinkOutbound) until
// releaseHeldOutbounds, whatever releases it before.
void holdLinkOutbound(Delivery& delivery, corvane::Link& link);
// Appends `lines` to the link's flow file: while the batch holds the link's outbound, through the
// file held open for it. 0, or -1 with `err`.
int appendFlowLines(Delivery& delivery, const corvane::Link& link, const std::string& lines,
                    std::string* err);
// Closes the flow files held open, makes what was written durable, then the served lines of
// `journals` (the batch's records), and removes the busy files kept; ends holding them.
void releaseHeldOutbounds(Delivery& delivery, const std::vector<WorkJournal*>& journals);

// What became of a file forwarded to one link, worst last.
enum class ForwardResult {
  kForwarded = 0,   // in the link's flow file or filebox
  kParked = 1,      // the link is busy: its TIC file waits in busyDir for the retry
  kDeferred = 2,    // the flow file could not be written: the TIC file waits in busyDir
  kFailed = 3,      // a TIC file, the flow file or the filebox could not be written
  kNoOutbound = 4,  // the link's busy file cannot be created
};
// True for the results that leave the forwarding in the link's outbound or in busyDir.
inline bool forwardedOrParked(ForwardResult result) {
  return result <= ForwardResult::kDeferred;
}

// Chooses the links of the area that get the file, adds our path line and their seen-by lines
// to a copy of `accepted`, and notes the TIC as sent and the links with a TIC file name each in
// the journal; nothing is written into an outbound yet. False when the journal could not be
// written.
bool chooseForwarding(Delivery& delivery, ForwardMode mode, const corvane::FileArea& area,
                      const TicRecord& accepted, WorkJournal& journal);
// Serves the links the journal chose that are not served yet, noting each once it is served; the
// worst ForwardResult (ForwardResult::kForwarded when none was served). With `checkOutbound` (a
// record an interrupted run may have served in part) each link's outbound is looked at first
// (hasForward).
ForwardResult forwardChosen(Delivery& delivery, WorkJournal& journal,
                            const std::string& forwardPath, bool checkOutbound);
// A ForwardResult; every failure is logged at level '9'. `parts`, when given, is
// ticTextParts(tic) made by the caller for many links; `journal` gives the TIC file's name and
// hears that the link is served.
ForwardResult forwardToLink(Delivery& delivery, const std::string& filePath, TicRecord& tic,
                            corvane::Link& link, const TicTextParts* parts = nullptr,
                            WorkJournal* journal = nullptr);

// The whole lines of the flow file at `flowFile`, without their line ends (none when it cannot
// be read).
std::vector<std::string> flowLines(const std::string& flowFile);

// True when the flow file at `flowFile` has the line `line` (without its line end).
bool flowFileLists(const std::string& flowFile, const std::string& line);

// For a forwarding an interrupted run may have done with the TIC file name `ticName`: true when
// the link has it (its flow file lists that TIC file, or the file for a link without TIC
// files; or its filebox holds the TIC file and the file). A TIC file of that name that was
// never listed, or one parked in busyDir (it may be cut short), is removed, so that the
// forwarding is done again whole.
// A listed TIC file that a power loss left empty or cut short (no line end at its end, NUL
// bytes) is written again with `ticText`.
bool hasForward(RunContext& context, corvane::Link& link, const std::string& ticName,
                const std::string& filePath, const std::string& fileName,
                const std::string& ticText);

}  // namespace movra

#endif  // MOVRA_DELIVER_FORWARD_H_
