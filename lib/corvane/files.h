// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// File operations of the configuration library: copying and moving files safely, checksums,
// finding the on-disk letter case of a path, and choosing new file names.
//
// Results are 0 on success and -1 on failure unless a function says otherwise. Where a function
// takes `std::string* err`, a failure fills it (when not null) with "path: cause"; errno is left
// as the failing call set it.
#ifndef CORVANE_FILES_H_
#define CORVANE_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Copies the bytes of the regular file `from` to `to`, replacing `to` when it exists. The bytes
// go to a hidden temporary in the directory of `to`, which is renamed into place only when it is
// complete, so a failure (unreadable source, disk full) never leaves a partial file and never
// removes an existing `to`. The copy gets the source's modification time and permission bits
// (less the umask).
int copy_file(const std::string& from, const std::string& to, std::string* err = nullptr);

// Renames `from` to `to`, replacing `to` when it exists. When the two lie on different file
// systems, copies `from` as copy_file does, flushes the copy to disk, and only then removes
// `from`; if the copy fails, `from` stays and `to` is as it was. If `from` cannot be removed after
// a successful copy, the result is -1 and both files exist.
int move_file(const std::string& from, const std::string& to, std::string* err = nullptr);

// move_file with the rename step supplied by the caller (which must behave like rename(2),
// errno included); tests use it to stage a move across file systems.
using RenameStep = int (*)(const char* from, const char* to);
int move_file_using(RenameStep renameStep, const std::string& from, const std::string& to,
                    std::string* err = nullptr);

// CRC-32 (the one of zlib and ZIP) of the bytes of the regular file at `path`. Sets `*ok` (when
// not null) to whether the file could be read to the end; a file that cannot be read gives 0
// and `*ok` false, so that it is not mistaken for a file whose checksum happens to be 0.
uint32_t filecrc32(const std::string& path, bool* ok, std::string* err = nullptr);
// The same for what is left to read of the open file `fd`, with the number of bytes read in
// `*length`; false (errno set) when a read fails.
bool descriptorCrc32(int fd, uint32_t* crc, uint64_t* length);

// On a case-sensitive file system, changes the letter case of each component of `path` that
// does not exist as spelled to that of an existing entry of its directory which differs only in
// case (ASCII letters). When several entries match, the first in byte order is taken. Components
// that already exist are left alone, and so is everything from the first component that has no
// match. Returns whether the whole path exists afterwards.
//
// Directory listings are kept between calls and reused while the directory's modification time
// is unchanged (and lies more than two seconds before the listing was taken, so that a change
// within the file system's timestamp resolution is not missed). The listings are the process's,
// kept without a lock: not thread-safe.
bool adaptcase(std::string& path);

// The part of `path` after its last separator ('/' or the platform's), or all of it.
std::string GetFilenameFromPathname(std::string_view path);

enum class RenameResult { kRenamed, kExists, kFailed };

// Renames `from` to `to` unless an entry named `to` exists. Where the file system has hard links
// this never replaces an entry that appears meanwhile; elsewhere `to` is checked first.
RenameResult renameNoReplace(const std::string& from, const std::string& to);

// Gives the file at `path` the extension `suffix` without taking a name that is already in use.
//
// The new name is `path` with the text after the last '.' of its base name replaced by `suffix`
// ("in/x.tic", "bad" -> "in/x.bad"); a base name without '.' gets "." and `suffix` appended.
// When an entry of that name exists, the last one, two and then three characters of `suffix`
// are replaced by decimal digits, counting up, and the first free name is taken: "x.ba0" ..
// "x.ba9", "x.b00" .. "x.b99", "x.000" .. "x.999". A name equal to `path` itself counts as free.
//
// Without `inPlace` the first free name is returned and nothing changes on disk (the name may be
// taken by the time the caller uses it). With `inPlace` the file is renamed to the new name;
// where the file system has hard links this never replaces an entry that appears meanwhile.
// Returns the new path; an empty string when no name is free, the rename fails, `path` is a
// directory or has no base name, or `suffix` is empty or contains a separator.
std::string changeFileSuffix(const std::string& path, const std::string& suffix, bool inPlace);

// A new path `dir` + "xxxxxxxx" + "." + `ext` (eight lowercase hex digits; no "." when `ext` is
// empty) under which no entry exists at the time of the call. The digits are drawn from the time,
// the process id and a counter, so that two processes are unlikely to choose the same name. A
// separator is added to a non-empty `dir` that lacks one; an empty `dir` gives a bare name.
// Returns an empty string only when no free name was found after many attempts.
std::string makeUniqueDosFileName(const std::string& dir, const std::string& ext);

// Eight lowercase hex digits as makeUniqueDosFileName draws them, without looking at any
// directory.
std::string uniqueDosName();

// Creates the file `path`, which must not exist, holding `content`. 0 when written; 1 when an
// entry of that name exists (nothing is changed); -1 with `err` when it cannot be written, in
// which case no file is left.
int writeNewFile(const std::string& path, std::string_view content, std::string* err = nullptr);

// Creates a new file "XXXXXXXX.ext" in `dir` (as makeUniqueDosFileName names them) holding
// `content`; the name is taken with an exclusive create, so no other file is ever replaced and
// no look-up is needed first. The new path, or empty with `err` set.
std::string writeUniqueDosFile(const std::string& dir, const std::string& ext,
                               std::string_view content, std::string* err = nullptr);

// Appends `text` to the file at `path` (created when missing) in one write, after cutting the
// file back to its last whole line (repairTornTail). 0, or -1 with `err`; what a failed or short
// write added is cut off again, so that no reader meets half a line.
int appendToFile(const std::string& path, std::string_view text, std::string* err = nullptr);

// appendToFile for text lines, each ending with LF in `lines`, written with the line end the
// file has (corvane/line_end.h): a file a sysop's tools keep in CR LF stays so, and a new one
// gets the platform's.
int appendLines(const std::string& path, std::string_view lines, std::string* err = nullptr);

// Makes `content` the content of the file at `path`: it is written to a hidden temporary in the
// same directory and renamed over `path`, so that no reader ever sees half of it (a mailer
// sending every file of a filebox skips hidden names). With `durable` the data and the rename
// are flushed to disk first (configuration files; a lost files.bbs line is not worth an fsync
// per file). The file keeps its permission bits (and its owner, where the system allows); when
// `path` is a symbolic link, the file it points to is replaced and the link stays. On failure
// the temporary is removed and `path` is as it was. 0 on success; -1 with `err` (when not null)
// set to "path: cause".
int replaceFileContent(const std::string& path, std::string_view content, bool durable,
                       std::string* err = nullptr);

// replaceFileContent for text lines, each ending with LF in `lines`, written with the line end
// the file had (the platform's for a new file).
int replaceLines(const std::string& path, std::string_view lines, bool durable,
                 std::string* err = nullptr);

// Whether `path` is a regular file itself: opened without following a symbolic link and checked
// on the open descriptor, so that a link or a special file that a peer or an archive left in a
// directory is never taken for the file it names. False with `err` (when not null) set to
// "path: is a symbolic link" or "path: is not a regular file" (or the cause of a failed open).
bool isRegularEntry(const std::string& path, std::string* err = nullptr);

// Reads the regular file `path` (as isRegularEntry opens it) into `content`, at most `maxSize`
// bytes; `*cut` (when not null) tells whether more followed. 0, or -1 with `err` set.
int readRegularEntry(const std::string& path, size_t maxSize, std::string* content, bool* cut,
                     std::string* err = nullptr);

// Adds the names of the entries of `dir` that match `mask` (patimat) to `names`, in the order
// the system lists them; false when the directory cannot be read.
bool listDirectory(const std::string& dir, const std::string& mask,
                   std::vector<std::string>* names);

}  // namespace corvane

#endif  // CORVANE_FILES_H_
