// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Retoss: the TIC files a toss refused (*.sec, *.acs, *.bad, *.ntu) put back under a *.tic name,
// once the sysop has mended what refused them, for the toss that follows in the same run.
#ifndef MOVRA_INTAKE_RETOSS_H_
#define MOVRA_INTAKE_RETOSS_H_

#include <string>

#include "run/context.h"

namespace movra {

// For each inbound directory and each extension of the command line's `retossSuffixes`,
// renames every rejected TIC file whose received file still lies beside it to a free "*.tic"
// name; the others stay as they are. Logs each TIC file and the counts per extension.
void putBackRejectedTics(RunContext& context);

// Renames `path` to a free "*.tic" name in its directory, never replacing a file: its own base
// name with the extension "tic", or a new unique name when that is taken. The new path, or
// empty when the rename failed.
std::string renameToFreeTicName(const std::string& path);

}  // namespace movra

#endif  // MOVRA_INTAKE_RETOSS_H_
