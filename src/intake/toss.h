// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The toss command: every TIC file of the three inbound directories, then the new-files report.
#ifndef MOVRA_INTAKE_TOSS_H_
#define MOVRA_INTAKE_TOSS_H_

#include <string>

#include "run/context.h"

namespace movra {

void tossInbound(RunContext& context);
void tossDir(RunContext& context, const std::string& directory, int mode);

}  // namespace movra

#endif  // MOVRA_INTAKE_TOSS_H_
