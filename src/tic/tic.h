// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// TIC files: the control file that travels with every file of a file echo.
#ifndef MOVRA_TIC_TIC_H_
#define MOVRA_TIC_TIC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "corvane/addr.h"
#include "corvane/config.h"

namespace movra {

// An address is absent when its zone is 0; strings are absent when empty.
struct TicRecord {
  std::string file;
  std::string lfile;  // the long name (Lfile, or its older alias Fullname)
  std::string area;
  std::string areadesc;
  std::vector<std::string> desc;
  std::string replaces;
  uint64_t size = 0;
  uint32_t crc = 0;
  uint32_t date = 0;
  corvane::Addr from;
  corvane::Addr to;
  corvane::Addr origin;
  std::string password;
  std::vector<std::string> ldesc;
  std::vector<corvane::Addr> seenby;
  std::vector<std::string> path;
  // The lines of keywords this system does not act on, as they came ("App Foo 1", "Via ..."),
  // in their order: they are passed on. Never those the conventions keep from passing on
  // (Created, ReceiptRequest, Magic), nor a line a control character would break.
  std::vector<std::string> others;
};

// Reads the TIC file at `path` into `record` (cleared first). 1 on success, with at least one
// `desc` line; 0 when the file cannot be opened (logged at level 'A'; the record is untouched;
// errno says why).
// Lines are cut to the configured maxTicLineLength; a file of unreasonable size is read only
// up to a bound, so that memory stays bounded whatever arrives.
int readTic(corvane::Config& config, const std::string& path, TicRecord* record);

// As readTic, for a reader that only looks (status): without the shared lock, which would
// keep a writer waiting, and with the file's time of last change (nanoseconds since 1970) from
// the one open.
int readTicToLook(corvane::Config& config, const std::string& path, TicRecord* record,
                  int64_t* modifiedNanoseconds);

// Reads the lines of a TIC file's text (without line ends) into `record` (cleared first), as
// readTic reads a file.
void readTicLines(corvane::Config& config, const std::vector<std::string>& lines,
                  TicRecord* record);

// The TIC file's text for `record`, CR LF line ends.
std::string ticText(const TicRecord& record);

// The text around the lines that differ from link to link (From, To, Pw), made once when one
// record goes to many links.
struct TicTextParts {
  std::string head;  // up to Replaces
  std::string tail;  // Origin to Seenby
};
TicTextParts ticTextParts(const TicRecord& record);
// The text of `record` with its own From, To and Pw, the rest taken from `parts`.
std::string ticText(const TicTextParts& parts, const TicRecord& record);

// Writes `record` as a TIC file at `path`, beside under a hidden name and renamed over it, so
// that no one ever sees half of it (not even a mailer sending every file of a filebox); false
// (with `err`) when it cannot be written, in which case no partial file is left.
bool writeTic(const std::string& path, const TicRecord& record, std::string* err);

// Clears every string and list of the record.
void freeTic(TicRecord& record);

}  // namespace movra

#endif  // MOVRA_TIC_TIC_H_
