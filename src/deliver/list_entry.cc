// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "deliver/list_entry.h"

#include <cerrno>
#include <system_error>

#include "announce/annfile.h"
#include "corvane/log.h"

namespace movra {

// Appends a file's entry to the announcement list at an offset kept in the work record, so a
// repeated attempt hands appendListEntry the same offset as the first.
void listInAnnFile(RunContext& context, WorkJournal& journal,
                   const std::vector<std::string>& lines) {
  WorkRecord& r = journal.record();
  const TicRecord& tic = r.tic;
  ListEntry entry =
      annFileEntry(context.config, r.annFile, tic.file, tic.size, tic.area, tic.origin, lines);
  std::string err;
  // Taken before noteAnnFrom fills annFrom; read afterwards, a first attempt would pass for a
  // repeated one.
  const bool again = r.annFrom.has_value();
  if (!again && !journal.noteAnnFrom(listFileEnd(r.annFile))) {
    err = r.path + ": " + std::generic_category().message(errno);
  } else if (appendListEntry(entry, *r.annFrom, again, &err) == 0) {
    journal.note(WorkStep::kAnnounced);
    return;
  }
  // Both failures end here with kAnnounced unset, so completeDistribution puts the record in
  // unfinishedWork.
  corvane::w_log('9', "Cannot list %s in %s: %s", tic.file.c_str(), r.annFile.c_str(), err.c_str());
}

}  // namespace movra
