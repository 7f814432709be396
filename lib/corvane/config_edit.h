// Changes written back into the configuration files: subscriptions on FileArea lines and a link's
// pause state. Each change touches only the bytes it is about, and every file is replaced as a
// whole (written beside, then renamed), so that a crash leaves the old file or the new one.
#ifndef CORVANE_CONFIG_EDIT_H_
#define CORVANE_CONFIG_EDIT_H_

#include <string>
#include <string_view>
#include <vector>

#include "corvane/addr.h"
#include "corvane/config.h"

namespace corvane {

// One line of a configuration file to replace, as ConfigLineReader delivered it.
struct ConfigLineEdit {
  long start = 0;                  // ConfigLine::start
  std::string text;                // ConfigLine::text: what the line holds now
  std::vector<std::string> lines;  // what takes its place: none, the line changed, or more lines
};

// Replaces the lines of `fileName` that `edits` name (distinct lines, in any order) and writes the
// file once. Every line written ends as the replaced line did; a last line that had no line end
// gets the file's own (CR LF when the file's first line ends so, else LF). Nothing is written when
// the file cannot be read and written, or when a line is no longer what the reader saw there.
// 0 on success; -1 with `err` (when not null) set.
int applyConfigLineEdits(const std::string& fileName, std::vector<ConfigLineEdit> edits,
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
