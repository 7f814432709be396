// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The announcement-list step of a file's distribution: its entry in the new-files list
// ("annfile"), written once across kills and failures.
#ifndef MOVRA_DELIVER_LIST_ENTRY_H_
#define MOVRA_DELIVER_LIST_ENTRY_H_

#include <string>
#include <vector>

#include "deliver/work_record.h"
#include "run/context.h"

namespace movra {

// Writes the entry of the record's file with its description `lines` and notes the step done.
// The list's size is noted in the record first, so that a later attempt finds what this one
// wrote. When the entry cannot be written it is logged at '9' and the step stays undone: the
// record is unfinished and taken up again.
void listInAnnFile(RunContext& context, WorkJournal& journal,
                   const std::vector<std::string>& lines);

}  // namespace movra

#endif  // MOVRA_DELIVER_LIST_ENTRY_H_
