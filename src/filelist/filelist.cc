// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/filelist.h"

#include <optional>

#include "corvane/area_charset.h"
#include "corvane/file_replacement.h"
#include "corvane/log.h"
#include "filelist/html_site.h"
#include "filelist/json_list.h"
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
    if (!cl.htmlDir.empty() && !site_.emplace(context, cl.htmlDir).open()) site_.reset();
    if (!cl.jsonFile.empty()) json_.emplace(context, cl.jsonFile);
  }

  void list(const AreaToList& area) {
    ListedArea listed;
    if (readListedArea(context_, area, &listed)) {
      if (text_) text_->file.writeLines(textListArea(listed, context_.config.filelistYearDigits));
      files_ += static_cast<uint32_t>(listed.files.size());
      size_ += listed.size;
      if (site_ || json_) {
        prepareForUtf8Lists(listed, context_.config.descCharset);
        if (site_) site_->add(listed);
        if (json_) json_->add(listed);
      }
    } else if (site_) {
      site_->keepPagesOf(utf8AreaName(area, context_.config.descCharset));
    }
    if (dirlist_) dirlist_->file.writeLines(area.directory + "\n");
  }

  void finish() {
    if (text_) {
      text_->file.writeLines(textListTotals(files_, size_));
      commitListFile(context_, text_->file, text_->openError);
    }
    if (dirlist_) commitListFile(context_, dirlist_->file, dirlist_->openError);
    if (site_) site_->finish();
    if (json_) json_->finish();
  }

 private:
  RunContext& context_;
  std::optional<PendingList> text_, dirlist_;
  std::optional<HtmlSite> site_;
  std::optional<JsonList> json_;
  uint32_t files_ = 0;
  uint64_t size_ = 0;
};

}  // namespace

void writeFilelist(RunContext& context) {
  const corvane::Config& config = context.config;
  const CommandLine& cl = context.commandLine;
  w_log('C', "Start filelist...");
  if (cl.filelistFile.empty() && cl.htmlDir.empty() && cl.jsonFile.empty()) {
    w_log('6', "Not found output file");
    return;
  }
  Lists lists(context);
  for (const corvane::FileArea& area : config.fileAreas) {
    if (area.passthrough || area.hidden) continue;
    lists.list({area.name, area.directory, area.description, false,
                corvane::descriptionCharset(config, area)});
  }
  for (const corvane::BbsArea& area : config.bbsAreas) {
    lists.list({area.name, area.directory, area.description, true,
                corvane::descriptionCharset(config, area)});
  }
  lists.finish();
}

}  // namespace movra
