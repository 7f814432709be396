// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Names that come from other systems (a TIC file's File and Area, Replaces masks, names asked for
// by the robot, archive members) and become paths. Such a name must be a plain name of one entry
// of the directory it is meant for, so that no name can reach another directory, and one that
// every file system a file base moves to takes as it is: the Windows rules hold on every platform.
#ifndef CORVANE_PLAIN_NAME_H_
#define CORVANE_PLAIN_NAME_H_

#include <string>
#include <string_view>

namespace corvane {

// What a name stands for: one entry, or a mask that matches entries (a Replaces value).
enum class NameKind { kFile, kMask };

// Why `name` is not a plain name, or empty when it is one. A plain name is not empty, not "." or
// "..", at most 255 bytes long, and holds no path separator ('/' or '\'), no drive colon, no
// control character and none of the other characters Windows forbids (< > " |). A file name
// also holds no wildcard (* ?), does not end in a dot or a blank (Windows drops them, so that
// "files.bbs." is files.bbs), and is no Windows device name (CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9 in any case, alone or before an extension). A mask may hold wildcards; the rest of
// the file rules do not matter for it, as it only ever matches names that are there.
std::string plainNameError(std::string_view name, NameKind kind = NameKind::kFile);

// `dir` + `name` when `name` is a plain name and the path stays inside `dir`: an entry of that
// name that is a symbolic link leading out of `dir` does not. Empty, with `why` (when not null)
// set, otherwise. `dir` ends with the path separator, as configured directories do.
std::string pathInside(const std::string& dir, std::string_view name, std::string* why = nullptr);

// `value` as a log line shows a value that came from outside: cut to a sane length.
std::string clipForLog(std::string_view value);

}  // namespace corvane

#endif  // CORVANE_PLAIN_NAME_H_
