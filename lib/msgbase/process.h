// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The processes that leave files behind them: this one's id, and whether another has ended.
#ifndef MSGBASE_PROCESS_H_
#define MSGBASE_PROCESS_H_

namespace msgbase {

// The id of this process, for names no other process takes at the same time.
unsigned long currentProcessId();

// Whether the process `pid` has ended: no process has that id now. A process of another user
// counts as running.
bool processEnded(unsigned long pid);

}  // namespace msgbase

#endif  // MSGBASE_PROCESS_H_
