// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "run/durable_commit.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "corvane/log.h"
#include "msgbase/durable.h"
#include "msgbase/file_io.h"

namespace movra {

// Holds back the removal of finished files until the writes that replace them are on disk. Paths
// collect in context.doneFiles; settling commits first and removes second, so a failed commit
// leaves the files themselves in place. Failed commits and failed removals alike add to
// context.failures.
bool commitWork(RunContext& context, const char* work) {
  std::string err;
  if (msgbase::commitWrites(&err)) return true;
  corvane::w_log('9', "Cannot make the work of %s durable: %s", work, err.c_str());
  ++context.failures;
  return false;
}

void removeWhenDurable(RunContext& context, std::string path) {
  context.doneFiles.push_back(std::move(path));
}

bool commitAndSettle(RunContext& context, const char* work) {
  std::vector<std::string> done;
  // Swapped out before the commit, so the list is empty afterwards even when the commit fails: a
  // later settle does not try these paths again.
  done.swap(context.doneFiles);
  if (!commitWork(context, work)) return false;
  for (const std::string& path : done) {
    if (msgbase::removeFile(path)) continue;
    corvane::w_log('9', "Cannot remove %s: %s", path.c_str(),
                   std::generic_category().message(errno).c_str());
    ++context.failures;
  }
  return true;
}

void settleDoneFiles(RunContext& context, const char* work) {
  if (!context.doneFiles.empty()) commitAndSettle(context, work);
}

}  // namespace movra
