// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/report_templates.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace movra {
namespace {

constexpr std::string_view kNewFilesText =
    R"({# The new-files report as movra writes it when no newFilesTemplate is set.}
{each area}

>Area : {area.name}{if area.description} : {area.description}{end}
 -----------------------------------------------------------------------------
{each file}
{if file.name fits 12}
 {file.name:-12} {file.size:9} \
{else}
 {file.name}
{file.size:23} \
{end}
{each line}
{if not first}                        {end}{line|wrap(54,24,50)}
{end}
{if reportOrigin}
                        Orig: {file.origin}
{end}
{if not file.description}

{end}
{end}
 -----------------------------------------------------------------------------
 {area.bytes} bytes in {area.files} file(s)
{end}
)";

// Tells of a single area and needs no loop; {area.creator} could be used here too.
constexpr std::string_view kNewAreaText =
    R"({# The notice of a new file area as movra writes it when no newAreaTemplate is set.}

 {#}
New filearea: {area.name}

Description : {area.description}
)";

ReportTemplates parseBuiltIns() {
  ReportTemplates templates;
  std::string err;
  parseReportTemplate(kNewFilesText, "built-in new-files template", TemplateKind::kNewFiles,
                      &templates.newFiles, &err);
  parseReportTemplate(kNewAreaText, "built-in new-area template", TemplateKind::kNewArea,
                      &templates.newArea, &err);
  return templates;
}

// The text of the template file `path`, or false with `cause`.
bool readTemplateFile(const std::string& path, std::string* text, std::string* cause) {
  namespace fs = std::filesystem;
  // With an error code the call does not throw. It follows symbolic links, so a link to a regular
  // file is accepted.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    *cause = std::make_error_code(std::errc::no_such_file_or_directory).message();
    return false;
  }
  // Checked before opening, as opening a named pipe could wait for a writer without end.
  if (!fs::is_regular_file(status)) {
    *cause = fs::is_directory(status) ? "is a directory" : "is not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  text->assign(kMaxTemplateSize + 1, '\0');  // one more shows a file too long
  in.read(text->data(), static_cast<std::streamsize>(text->size()));
  // A file shorter than the buffer sets the fail and end-of-file bits, which is the usual case, so
  // only bad() counts as an error; gcount() then gives the real length.
  if (in.bad() || !in.is_open()) {
    *cause = "cannot be read";
    return false;
  }
  text->resize(static_cast<size_t>(in.gcount()));
  // A byte-order mark some editors write is no text of the report.
  if (text->rfind("\xEF\xBB\xBF", 0) == 0) text->erase(0, 3);
  return true;
}

bool loadTemplate(const corvane::Config& config, const char* keyword, const std::string& path,
                  TemplateKind kind, ReportTemplate* parsed, std::string* err) {
  // No path set: `parsed` keeps the built-in template that loadReportTemplates() put there.
  if (path.empty()) return true;
  std::string text, cause;
  if (!readTemplateFile(path, &text, &cause)) {
    // A setting without a recorded place gives a message that starts at the keyword.
    auto place = config.settingPlaces.find(keyword);
    std::string where = place == config.settingPlaces.end()
                            ? ""
                            : place->second.file + ":" + std::to_string(place->second.line) + ": ";
    *err = where + keyword + " " + path + ": " + cause + "\n";
    return false;
  }
  return parseReportTemplate(text, path, kind, parsed, err);
}

}  // namespace

std::string_view builtInTemplateText(TemplateKind kind) {
  return kind == TemplateKind::kNewFiles ? kNewFilesText : kNewAreaText;
}

// Parsed on the first call and kept until the program ends, so the reference can be held.
const ReportTemplates& builtInTemplates() {
  static const ReportTemplates templates = parseBuiltIns();
  return templates;
}

const ReportTemplates& reportTemplates(const RunContext& context) {
  return context.reportTemplates ? *context.reportTemplates : builtInTemplates();
}

bool loadReportTemplates(const corvane::Config& config, ReportTemplates* templates,
                         std::string* err) {
  *templates = builtInTemplates();
  // Stops at the first failure, so `err` tells of one template. After a false return the new-files
  // template may already be replaced while the new-area one is not.
  return loadTemplate(config, "newFilesTemplate", config.newFilesTemplate, TemplateKind::kNewFiles,
                      &templates->newFiles, err) &&
         loadTemplate(config, "newAreaTemplate", config.newAreaTemplate, TemplateKind::kNewArea,
                      &templates->newArea, err);
}

}  // namespace movra
