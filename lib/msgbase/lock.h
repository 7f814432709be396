// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Operations on an open file descriptor whose implementation depends on the platform.
#ifndef MSGBASE_LOCK_H_
#define MSGBASE_LOCK_H_

namespace msgbase {

// Takes a write lock on `length` bytes of `fd` from `offset` without waiting. Returns 0 when the
// lock is held, negative when another process holds a conflicting lock or on error (`fd` not open
// for writing, a bad range). A `length` of 0 locks from `offset` to any later end of the file.
//
// On POSIX this is an fcntl record lock: it belongs to the process, is not inherited across
// fork(), conflicts only with other processes, and is released when the process closes any
// descriptor of the file.
int lock(int fd, long offset, long length);

// Sets the length of the file open on `fd` (writable) to `size`, cutting or extending it with
// zero bytes. Returns 0 on success, negative on failure.
int setfsize(int fd, long size);

}  // namespace msgbase

#endif  // MSGBASE_LOCK_H_
