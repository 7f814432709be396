// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Telling a failure that may pass from one that will not.
#ifndef CORVANE_PASSING_ERROR_H_
#define CORVANE_PASSING_ERROR_H_

namespace corvane {

// Whether a call that failed with `errnum` may succeed later with nothing changed about the
// file: an I/O error, a full disk or quota, no descriptors or memory left, a busy resource.
bool isPassingError(int errnum);

}  // namespace corvane

#endif  // CORVANE_PASSING_ERROR_H_
