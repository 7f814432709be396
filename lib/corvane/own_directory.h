// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Making the directories movra keeps its files in, and never one of the mailer's: the outbound
// and the inbounds belong to the mailer, and one that is missing is an error to report (start-up
// does), not a gap to fill. A directory made in place of a mistyped outbound would take flow
// files no mailer ever reads.
#ifndef CORVANE_OWN_DIRECTORY_H_
#define CORVANE_OWN_DIRECTORY_H_

#include <string>
#include <vector>

#include "corvane/config.h"

namespace corvane {

// The mailer's directories that the configuration names: the outbound and the inbounds set.
std::vector<std::string> mailerDirectories(const Config& config);

// Makes the directory `dir` and the missing directories above it, unless one of those it would
// make is one of `kept` or lies above one of them (zone and point directories beside and inside
// an existing outbound are made; a missing outbound is not). 0 when `dir` is a directory now;
// -1 with errno set otherwise, ENOENT when it would have to make one of `kept`.
int makeDirectoryKeeping(const std::string& dir, const std::vector<std::string>& kept);

// makeDirectoryKeeping with the mailer's directories kept.
int makeOwnDirectory(const Config& config, const std::string& dir);

}  // namespace corvane

#endif  // CORVANE_OWN_DIRECTORY_H_
