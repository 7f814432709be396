// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Where the paths of a work record may lie. A record is a file of ours, but a later run acts on
// what it names (moves, copies, appends to, lists in flow files that a mailer sends and
// removes), so each path is checked against the node's configured directories before the record
// is trusted: a damaged record, one copied from another node or one written by someone else
// must not reach a file outside them. docs/interrupted-runs.md gives the rule per field.
#ifndef MOVRA_DELIVER_WORK_RECORD_CHECK_H_
#define MOVRA_DELIVER_WORK_RECORD_CHECK_H_

#include <string>

#include "corvane/config.h"
#include "deliver/work_unit.h"

namespace movra {

// Why `record` may not be acted on, or empty when every path it names lies where its kind of
// work puts it. Paths that can only be judged by a configured area or link the configuration
// no longer holds are left to the recovery, which acts on no such record.
std::string workRecordPathError(corvane::Config& config, const WorkRecord& record);

}  // namespace movra

#endif  // MOVRA_DELIVER_WORK_RECORD_CHECK_H_
