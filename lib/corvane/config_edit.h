// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Changes written back into the configuration files: new lines, subscriptions on FileArea lines
// and a link's pause state. Each change touches only the bytes it is about, every new line is
// checked to read back as meant before anything is written, and every file is replaced as a whole
// (written beside, then renamed) under its edit lock, so that a crash leaves the old file or the
// new one and two processes never lose each other's changes.
#ifndef CORVANE_CONFIG_EDIT_H_
#define CORVANE_CONFIG_EDIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "corvane/addr.h"
#include "corvane/config.h"
#include "corvane/edit_lock.h"

namespace corvane {

// One line of a configuration file to replace, as ConfigLineReader delivered it.
struct ConfigLineEdit {
  long start = 0;                  // ConfigLine::start
  std::string text;                // ConfigLine::text: what the line holds now
  std::vector<std::string> lines;  // what takes its place: none, the line changed, or more lines
};

enum class ConfigEditResult {
  kConfigEdited = 0,
  kConfigEditFailed = -1,  // the file cannot be read, locked or written, or a new line would not
                           // read back; nothing was written
  kConfigEditStale = 1,    // a line is no longer what the reader saw there (another program
                           // changed the file): read it again and make the edit anew
};

// Edits of one configuration file made in one commit. open() takes the file's edit lock (see
// EditLock) and reads the file; the edits collected then are checked and written by commit(),
// which gives the lock up. Several processes editing the same file thus take turns, and each
// builds on what the other wrote.
class ConfigFileEditor {
 public:
  // ConfigEditResult::kConfigEdited, or ConfigEditResult::kConfigEditFailed with `err` (when not
  // null) set.
  ConfigEditResult open(const std::string& fileName, std::string* err = nullptr);
  // open(), making `fileName` first when it does not exist: an empty file with the permission
  // bits of the file `like` (the main configuration file, say: what it holds is as private). The
  // lines the edit adds are then written beside it and renamed into place, as for any file.
  ConfigEditResult openMaking(const std::string& fileName, const std::string& like,
                              std::string* err = nullptr);
  // The file as it is while the lock is held (a byte-order mark included).
  const std::string& content() const { return content_; }

  // Replaces the line that `edit` names; the new lines end as the replaced line did, and a last
  // line that had no line end gets the file's own (CR LF when the file's first line ends so, else
  // LF).
  void replace(ConfigLineEdit edit) { edits_.push_back(std::move(edit)); }
  // Adds `line` at the end of the file, on a line of its own also when the file's last line has
  // no line end. With `words`, the reader must read the line back as exactly these words.
  void append(std::string line, std::vector<std::string> words = {});

  // Checks that every new line reads back (one line, no byte a configuration cannot hold, words
  // that split; the given words where given), then writes the file beside and renames it into
  // place. Nothing is written unless every check passes. A ConfigEditResult, with `err` (when not
  // null) set unless ConfigEditResult::kConfigEdited.
  ConfigEditResult commit(std::string* err = nullptr);

 private:
  struct Appended {
    std::string line;
    std::vector<std::string> words;
  };
  std::string fileName_;
  std::string content_;
  std::vector<ConfigLineEdit> edits_;
  std::vector<Appended> appended_;
  EditLock lock_;
};

// Opens `fileName` in a ConfigFileEditor, replaces the lines that `edits` name (distinct lines,
// in any order) and commits. A ConfigEditResult.
ConfigEditResult applyConfigLineEdits(const std::string& fileName,
                                      std::vector<ConfigLineEdit> edits,
                                      std::string* err = nullptr);

// Removes `address` where it stands as a link on the FileArea line `line`, together with the blank
// before it and the subscriber options written after it (-export, -noImport, -mandatory, ...).
// Everything else stays byte for byte: the keyword, area name and directory, the area's options
// with their values ("-a 2:5020/2" is our address, not a link), and a comment. Addresses compare as
// addrComp does, so "2:5020/2@fidonet" on the line matches 2:5020/2. Addresses written through a
// variable are not recognised. Returns how many times the address was removed.
int DelLinkFromString(std::string& line, const Addr& address);

// Switches the bits `type` (kFileEchoPause) of the link's pauseFlags, in the configuration that
// `fileName` begins and in `link`. The link's block is its "Link ADDRESS" line and the lines after
// it up to the next Link line, in whichever files the includes lead to. The block's last
// pauseFlags line gets the new value; a block without one gets a pauseFlags line right after the
// Link line, indented like the block's first setting. `opt` must be 0 (no other mode is defined).
// Nonzero on success, and then link.pauseFlags holds the new state; 0 with `err` (when not null)
// set, and `link` unchanged, when the link has no block or the file cannot be changed.
int Changepause(const std::string& fileName, Link& link, int opt, int type,
                std::string* err = nullptr);

}  // namespace corvane

#endif  // CORVANE_CONFIG_EDIT_H_
