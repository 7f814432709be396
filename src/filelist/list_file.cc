// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/list_file.h"

#include "corvane/log.h"

namespace movra {

bool commitListFile(RunContext& context, corvane::FileReplacement& file,
                    const std::string& openError) {
  std::string err;
  if (!openError.empty()) {
    corvane::w_log('9', "Could not open for write file %s", openError.c_str());
  } else if (file.commit(false, &err) != 0) {
    corvane::w_log('9', "Could not write file %s", err.c_str());
  } else {
    return true;
  }
  ++context.failures;
  return false;
}

bool writeListFile(RunContext& context, const std::string& path, std::string_view text) {
  corvane::FileReplacement file(path);
  std::string openError;
  if (file.open(&openError) == 0) file.write(text);
  return commitListFile(context, file, openError);
}

}  // namespace movra
