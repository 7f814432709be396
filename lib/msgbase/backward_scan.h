// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Looking at a file from its end: where its last byte of a kind lies. A file whose size reached
// the disk before its data (a power cut) ends in NUL bytes; a write cut short ends in half a
// line or half a record. The scan reads backward in blocks, so that a long run of such bytes
// costs no more than reading it once.
#ifndef MSGBASE_BACKWARD_SCAN_H_
#define MSGBASE_BACKWARD_SCAN_H_

#include <cstdint>

#include "msgbase/file_io.h"

namespace msgbase {

// The offset just past the last byte before `end` for which `wanted` is true: 0 when there is
// none; -1 when a read fails (file.error() says why).
int64_t endOfLastByte(RandomFile& file, int64_t end, bool (*wanted)(unsigned char));

// Whether the first `end` bytes of the file are NUL bytes (also when `end` is 0): what a file
// cut off before its data reached the disk holds. False when a read fails: such a file is not
// known to hold nothing.
bool holdsOnlyNulBytes(RandomFile& file, int64_t end);

}  // namespace msgbase

#endif  // MSGBASE_BACKWARD_SCAN_H_
