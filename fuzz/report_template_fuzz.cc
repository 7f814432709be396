// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Fuzz target: arbitrary bytes as a report template (the first byte's lowest bit picks the
// new-files report or the new-area notice). Reading it must not crash, hang or leak: it is
// taken, or refused with an error that names the file and line and points at the place. A
// template taken is rendered over a report of hostile records (line ends, NUL and ^A inside the
// descriptions, UTF-8, a word longer than any line, empty lines): the text has no LF and no NUL,
// stays within the documented bound (1 MiB and 16 bytes for every byte listed, a file counting
// 256 and a description line 64 besides their text) and, when cut, ends at a line end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "announce/report_template.h"
#include "fuzz_support.h"

const char movra_fuzz::kFuzzTarget[] = "report_template_fuzz";

namespace {

using movra::NewFile;
using movra_fuzz::check;

NewFile record(const std::string& area, const std::string& name, std::vector<std::string> lines) {
  NewFile f;
  f.areaName = area;
  f.areaDescription = area == "FIRST" ? "Files \xe2\x94\x80 first\r" : "";
  f.fileName = name;
  f.size = 1234567890123;
  f.descLines = std::move(lines);
  f.origin[0] = 2, f.origin[1] = 5020, f.origin[2] = 2;
  f.uploader[0] = 65535, f.uploader[3] = 4294967295u;
  f.date = 4294967295u;
  return f;
}

struct Report {
  std::vector<NewFile> files = {
      record("FIRST", "TWELVE12.ZIP",
             {"line\rwith\nends", std::string("nul\0and\x01kludge", 15), "", std::string(300, 'w'),
              "\xd0\x9f\xd1\x80\xd0\xb8 \xd0\xb2\xd0\xb5\xd1\x82"}),
      record("FIRST", "THIRTEEN.ZIP1", {}),
      record("SECOND", "S.ZIP", {std::string(80, 'x') + " " + std::string(80, 'y')}),
  };
  std::vector<std::vector<const NewFile*>> areas = {{&files[0], &files[1]}, {&files[2]}};

  size_t bound() const {
    size_t bytes = 0;
    for (const NewFile& f : files) {
      bytes += 256 + f.areaName.size() + f.areaDescription.size() + f.fileName.size();
      for (const std::string& line : f.descLines) bytes += 64 + line.size();
    }
    return (size_t{1} << 20) + 16 * bytes;
  }
};

void checkText(const movra::RenderedText& out, size_t bound) {
  check(out.text.size() <= bound, "the text is within its bound");
  check(out.text.find('\n') == std::string::npos, "the text has no LF");
  check(out.text.find('\0') == std::string::npos, "the text has no NUL");
  check(!out.cut || out.text.empty() || out.text.back() == '\r', "a cut text ends at a line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const movra::TemplateKind kind =
      data[0] & 1 ? movra::TemplateKind::kNewArea : movra::TemplateKind::kNewFiles;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  movra::ReportTemplate parsed;
  std::string err;
  if (!movra::parseReportTemplate(text, "t.tpl", kind, &parsed, &err)) {
    const bool placed =
        err.rfind("t.tpl:", 0) == 0 && err.size() > 2 &&
        (err.compare(err.size() - 2, 2, "^\n") == 0 || err == "t.tpl: longer than 65536 bytes\n");
    check(placed, "an error names the file and line and points at the place");
    return 0;
  }
  static const Report report;
  if (kind == movra::TemplateKind::kNewFiles) {
    checkText(movra::renderNewFiles(parsed, report.areas, data[0] & 2), report.bound());
  } else {
    checkText(movra::renderNewArea(parsed, "NEW\rAREA", std::string("desc\0x", 6), "2:5020/2"),
              size_t{1} << 20);
  }
  return 0;
}
