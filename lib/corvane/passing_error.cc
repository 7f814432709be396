// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/passing_error.h"

#include <errno.h>

namespace corvane {

// Matches the value against a fixed list; one outside it, 0 included, counts as a failure that
// will not pass by itself.
bool isPassingError(int errnum) {
  switch (errnum) {
    case EIO:
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case EAGAIN:
    case EBUSY:
    case EINTR:
      return true;
    default:
      return false;
  }
}

}  // namespace corvane
