// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The new-files report: one "New Files" message per own address, area by area.
#ifndef MOVRA_ANNOUNCE_NEWFILES_H_
#define MOVRA_ANNOUNCE_NEWFILES_H_

#include <string>
#include <vector>

#include "announce/announcement.h"
#include "run/context.h"
#include "run/new_file.h"
#include "tic/tic.h"

namespace movra {

// The record of a file for the report, its texts converted to UTF-8: the file's name and
// description from the area's charset, the area's name and description from the
// configuration's.
NewFile makeNewFile(const corvane::Config& config, const corvane::FileArea& area,
                    const TicRecord& tic);
void freeNewFile(NewFile& record);

// Area name, then file name, without regard to case.
bool compareNewFiles(const NewFile& a, const NewFile& b);

// Whether this run posts a report of new files: only then does it collect them.
bool newFilesReported(const RunContext& context);

// Posts the report of context.newFiles into the report area and empties the list (unless there
// is no report area, or an announcement list file stands in for it). The report is an
// Announcement: once it is recorded, `markReported` takes the points of no return of the work
// records of its files. When it cannot be recorded (logged, counted) the work records stay as
// they are and a later run reports their files.
void reportNewFiles(RunContext& context, const MarkReported& markReported);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_NEWFILES_H_
