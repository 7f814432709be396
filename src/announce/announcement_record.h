// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The record of an announcement in the work directory ("announce-PID-N"): the messages of a
// new-files report or a new-area notice, whole, as they are to be posted, the list entries to
// append, and the work records whose files the report lists. It is written whole before the
// first message is posted and removed once everything is in place, so that a later run posts
// what a run cut short did not, and nothing twice. docs/interrupted-runs.md describes it.
//
// The record is text: lines, and values that may hold any byte as "key LENGTH" lines followed
// by that many bytes and a line feed. It is written once, with "end" as its last line; the one
// line appended later, "covered", says that the work records it names are marked reported.
#ifndef MOVRA_ANNOUNCE_ANNOUNCEMENT_RECORD_H_
#define MOVRA_ANNOUNCE_ANNOUNCEMENT_RECORD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "announce/annfile.h"
#include "corvane/message.h"

namespace movra {

// Names of announcement records start with this, followed by the process id of their run.
inline constexpr char kAnnouncementPrefix[] = "announce-";
inline constexpr char kAnnouncementCovered[] = "covered\n";

struct AnnouncementRecord {
  std::string path;      // the record's own file
  int64_t pid = 0;       // the process that made it
  std::string areaName;  // the report area, as the messages are posted into it
  std::string newArea;   // a new-area notice: announced only while this file area is configured
  std::vector<corvane::Message> messages;  // finished, with their MSGIDs
  struct List {
    ListEntry entry;
    int64_t from = -1;  // the list's size before the entry was written (-1: there was none)
  };
  std::vector<List> lists;
  std::vector<std::string> covers;  // the work records of the files the messages list
  bool covered = false;             // those work records are marked reported
};

// The record's text as it is written (without "covered").
std::string announcementText(const AnnouncementRecord& record);

enum class ReadAnnouncementResult {
  kAnnouncementRead = 0,
  kAnnouncementNotWhole = 1,     // cut short while it was written: nothing was posted from it
  kAnnouncementUnreadable = -1,  // with `err`
};
// Reads the record at `path`; a ReadAnnouncementResult.
ReadAnnouncementResult readAnnouncement(const std::string& path, AnnouncementRecord* record,
                                        std::string* err);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_ANNOUNCEMENT_RECORD_H_
