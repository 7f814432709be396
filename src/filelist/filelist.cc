// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/filelist.h"

#include <optional>

#include "corvane/file_replacement.h"
#include "corvane/log.h"
#include "filelist/list_file.h"
#include "filelist/listed_area.h"
#include "filelist/text_list.h"

namespace movra {
namespace {

using corvane::w_log;

// A list written beside as it is made and renamed at the end, so that readers never see half of
// one. When the new file cannot be made, the areas are still listed (their files.bbs tidied) and
// the failure is logged at the end, as for a failed write.
struct PendingList {
  explicit PendingList(const std::string& path) : file(path) { file.open(&openError); }
  corvane::FileReplacement file;
  std::string openError;
};

// Every list the command line asks for, fed area by area.
class Lists {
 public:
  explicit Lists(RunContext& context) : context_(context) {
    const CommandLine& cl = context.commandLine;
    if (!cl.filelistFile.empty()) text_.emplace(cl.filelistFile);
    if (!cl.filelistFile.empty() && !cl.dirlistFile.empty()) dirlist_.emplace(cl.dirlistFile);
  }

  void list(const AreaToList& area) {
    ListedArea listed;
    if (readListedArea(context_, area, &listed)) {
      if (text_) text_->file.writeLines(textListArea(listed, context_.config.filelistYearDigits));
      files_ += static_cast<uint32_t>(listed.files.size());
      size_ += listed.size;
    }
    if (dirlist_) dirlist_->file.writeLines(area.directory + "\n");
  }

  void finish() {
    if (text_) {
      text_->file.writeLines(textListTotals(files_, size_));
      commitListFile(context_, text_->file, text_->openError);
    }
    if (dirlist_) commitListFile(context_, dirlist_->file, dirlist_->openError);
  }

 private:
  RunContext& context_;
  std::optional<PendingList> text_, dirlist_;
  uint32_t files_ = 0;
  uint64_t size_ = 0;
};

}  // namespace

void writeFilelist(RunContext& context) {
  const corvane::Config& config = context.config;
  const CommandLine& cl = context.commandLine;
  w_log('C', "Start filelist...");
  if (cl.filelistFile.empty()) {
    w_log('6', "Not found output file");
    return;
  }
  Lists lists(context);
  for (const corvane::FileArea& area : config.fileAreas) {
    if (area.passthrough || area.hidden) continue;
    lists.list({area.name, area.directory, area.description, false});
  }
  for (const corvane::BbsArea& area : config.bbsAreas) {
    lists.list({area.name, area.directory, area.description, true});
  }
  lists.finish();
}

}  // namespace movra
