// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Subscribing, unsubscribing, pause and resume: in the configuration file and in memory.
#ifndef MOVRA_FILEFIX_SUBSCRIBE_H_
#define MOVRA_FILEFIX_SUBSCRIBE_H_

#include <string>
#include <vector>

#include "corvane/message.h"
#include "filefix/robot.h"
#include "run/context.h"

namespace movra {

enum class EditResult {
  kEditsMade = 0,
  kEditLineMissing = 1,   // an area has no FileArea line in the configuration: not changed
  kEditsNotWritten = -1,  // a configuration file could not be read or written (logged at '9')
};

// Adds the link's address to (or removes it from) the first FileArea line of the area in the
// configuration file `fileName` or the files it includes.
EditResult editAreaLine(RunContext& context, const std::string& fileName,
                        const corvane::FileArea& area, const corvane::Link& link,
                        EditAction action);

// Carries out `edits` in their order with the result editAreaLine would give one after another;
// each file is written once, whole or not at all. An EditResult: EditResult::kEditsNotWritten when
// any file could not be written, EditResult::kEditLineMissing when an area had no line.
EditResult editAreaLines(RunContext& context, const std::string& fileName,
                         const std::vector<AreaEdit>& edits);

// Each returns the reply lines ("NAME STATUS\r"), or empty for no reply.
std::string subscribe(Robot& robot, corvane::Link& link, const corvane::Message& request,
                      const std::string& line);
std::string unsubscribe(Robot& robot, corvane::Link& link, const corvane::Message& request,
                        const std::string& line);
std::string pauseLink(Robot& robot, const corvane::Message& request, corvane::Link& link);
std::string resumeLink(Robot& robot, const corvane::Message& request, corvane::Link& link);

}  // namespace movra

#endif  // MOVRA_FILEFIX_SUBSCRIBE_H_
