// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Ending the program at once, as a kill or a crash would; the platform's
// tests/fault/sudden_exit-<platform>.cc holds it.
#ifndef MOVRA_TESTS_FAULT_SUDDEN_EXIT_H_
#define MOVRA_TESTS_FAULT_SUDDEN_EXIT_H_

namespace movra_test {

// Ends this process now: no exit handlers run and no buffered output is written.
[[noreturn]] void exitSuddenly();

}  // namespace movra_test

#endif  // MOVRA_TESTS_FAULT_SUDDEN_EXIT_H_
