// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Report templates: the text of the new-files report and of the new-area notice, with
// placeholders, conditions and loops over the report's areas, files and description lines
// (docs/templates.md describes the language). A template comes from a sysop's file, so it can
// only name the report's own values: it reads no file, runs nothing, its loops run over the
// report's records alone, and what it makes is bounded by what the report lists.
#ifndef MOVRA_ANNOUNCE_REPORT_TEMPLATE_H_
#define MOVRA_ANNOUNCE_REPORT_TEMPLATE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "announce/desc_wrap.h"
#include "run/new_file.h"

namespace movra {

enum class TemplateKind { kNewFiles, kNewArea };

// The values placeholders and conditions name.
enum class TemplateField {
  kAreaName,
  kAreaDescription,
  kAreaFiles,
  kAreaBytes,
  kAreaCreator,
  kFileName,
  kFileSize,
  kFileDate,
  kFileOrigin,
  kFileUploader,
  kFileDescription,
  kLine,
  kFirst,
  kReportOrigin,
};

// What a loop runs over.
enum class TemplateLoop { kAreas, kFiles, kLines };

struct TemplateNode {
  enum class Type { kText, kValue, kEach, kIf };
  Type type = Type::kText;
  std::string text;                                // kText
  TemplateField field = TemplateField::kAreaName;  // kValue, kIf
  int width = 0;                                   // kValue: pad to this many characters
  bool leftAligned = false;                        // kValue: pad after the value
  bool wraps = false;                              // kValue: re-flowed by `wrap`
  WrapRule wrap;
  TemplateLoop loop = TemplateLoop::kAreas;  // kEach
  bool negated = false;                      // kIf
  int fits = -1;                             // kIf: at most this many characters; -1: non-empty
  std::vector<TemplateNode> body;            // kEach, kIf
  std::vector<TemplateNode> otherwise;       // kIf
};

struct ReportTemplate {
  TemplateKind kind = TemplateKind::kNewFiles;
  std::vector<TemplateNode> nodes;
};

// The largest template file read.
constexpr size_t kMaxTemplateSize = 64 * 1024;

// Parses `text`, read from `source` (named in errors), as a template of `kind`. False with
// `err` as configuration errors read: "source:line: message", the line and a caret.
bool parseReportTemplate(std::string_view text, const std::string& source, TemplateKind kind,
                         ReportTemplate* parsed, std::string* err);

struct RenderedText {
  std::string text;  // the message text: lines ended by CR
  bool cut = false;  // the template made more than the bound: the text ends at a line before it
};

// The new-files report of `areas`, each the files of one area in their order.
RenderedText renderNewFiles(const ReportTemplate& report,
                            const std::vector<std::vector<const NewFile*>>& areas,
                            bool reportOrigin);

// The notice of the new area `name`, created for the link `creator`.
RenderedText renderNewArea(const ReportTemplate& notice, const std::string& name,
                           const std::string& description, const std::string& creator);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_REPORT_TEMPLATE_H_
