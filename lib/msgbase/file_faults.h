// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The seam under the file helpers of both libraries: each system call of theirs that opens,
// reads, writes, syncs, renames, links, makes a directory, removes, closes or truncates asks it
// first, so that a test can make the Nth call of a kind fail, or end the program there, on every
// platform (a library preloaded into the program reaches the calls on POSIX only). With no hook
// set a call costs the test of one pointer.
#ifndef MSGBASE_FILE_FAULTS_H_
#define MSGBASE_FILE_FAULTS_H_

namespace msgbase {

enum class FileCall {
  kOpen,
  kWrite,
  kRename,
  kLink,
  kMkdir,
  kUnlink,
  kRead,
  kFsync,
  kSyncfs,
  kClose,
  kFtruncate,
};
constexpr int kFileCallKinds = 11;

// Decides about one call: 0 lets it go ahead; an errno value makes it fail with that value
// without doing anything. A hook may also end the program there, as a crash would.
using FileFaultHook = int (*)(FileCall call);

// Puts `hook` under the helpers (nullptr: none); set once, before the program touches a file.
void setFileFaultHook(FileFaultHook hook);

// Asked by the helpers before each call: true, with errno set, when the call is to fail.
bool fileCallFails(FileCall call);

}  // namespace msgbase

#endif  // MSGBASE_FILE_FAULTS_H_
