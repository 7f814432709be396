// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The templates a run reports with: those the settings newFilesTemplate and newAreaTemplate
// name, read and checked at start-up, or the built-in ones.
#ifndef MOVRA_ANNOUNCE_REPORT_TEMPLATES_H_
#define MOVRA_ANNOUNCE_REPORT_TEMPLATES_H_

#include <string>
#include <string_view>

#include "announce/report_template.h"
#include "corvane/config.h"
#include "run/context.h"

namespace movra {

struct ReportTemplates {
  ReportTemplate newFiles;
  ReportTemplate newArea;
};

// The text of the built-in template of `kind`, as docs/templates/ ships it.
std::string_view builtInTemplateText(TemplateKind kind);

// The built-in templates.
const ReportTemplates& builtInTemplates();

// The templates `context` reports with.
const ReportTemplates& reportTemplates(const RunContext& context);

// Reads the templates the configuration names, the built-in ones for those it does not. False
// with `err` as configuration errors read: a template that cannot be read names the setting's
// file and line, an error in a template its own.
bool loadReportTemplates(const corvane::Config& config, ReportTemplates* templates,
                         std::string* err);

}  // namespace movra

#endif  // MOVRA_ANNOUNCE_REPORT_TEMPLATES_H_
