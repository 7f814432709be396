// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include <ctime>

#include "announce/report_template.h"
#include "corvane/charset_convert.h"
#include "corvane/strings.h"
#include "corvane/text_lines.h"
#include "msgbase/calendar.h"

namespace movra {
namespace {

// A template may make this much and 16 times the bytes of what it lists, never more: the
// built-in ones stay far below that, a template repeating itself for every line does not.
constexpr size_t kBaseBound = 1024 * 1024;
// A file whose texts are all empty still adds 256 * 16 = 4096 bytes to the bound.
constexpr size_t kBoundPerByte = 16;
// What a record counts for the bound beside its text.
constexpr size_t kFileWeight = 256;
// An empty description line still runs a loop body once, so it counts as well: 64 * 16 = 1024
// bytes.
constexpr size_t kLineWeight = 64;

// What the placeholders stand for where they are rendered.
struct Scope {
  // Null in a notice, where valueOf() takes the name and description from the pointers below. When
  // set it must hold at least one file, as the area's name is read from its first.
  const std::vector<const NewFile*>* area = nullptr;  // the report's area
  const NewFile* file = nullptr;
  const std::string* line = nullptr;
  // Belongs to the innermost loop: each() sets it in its own copy, so the outer loop's value is
  // back after the inner {end}.
  bool first = false;
  bool reportOrigin = false;
  // The notice's area.
  const std::string* name = nullptr;
  const std::string* description = nullptr;
  const std::string* creator = nullptr;
};

std::string addressText(const uint32_t (&address)[4]) {
  return corvane::strprintf("%u:%u/%u.%u", address[0], address[1], address[2], address[3]);
}

// The day is counted in UTC: 1415567298 gives 2014-11-09 whatever the host's time zone.
std::string dateText(uint32_t seconds) {
  std::tm utc = msgbase::utcTime(static_cast<std::time_t>(seconds));
  return corvane::strprintf("%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

// Leading empty lines add nothing, as the text is still empty then; later ones leave a space: "",
// "a", "", "b" gives "a  b".
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

uint64_t areaBytes(const std::vector<const NewFile*>& files) {
  uint64_t bytes = 0;
  for (const NewFile* f : files) bytes += f->size;
  return bytes;
}

// Follows the scope's pointers without a check: the parser has to refuse a placeholder outside its
// loop or foreign to the template's kind, so a new field needs its rule there too.
std::string valueOf(TemplateField field, const Scope& s) {
  switch (field) {
    case TemplateField::kAreaName:
      return s.area ? s.area->front()->areaName : *s.name;
    case TemplateField::kAreaDescription:
      return s.area ? s.area->front()->areaDescription : *s.description;
    case TemplateField::kAreaFiles:
      return std::to_string(s.area->size());
    case TemplateField::kAreaBytes:
      return std::to_string(areaBytes(*s.area));
    case TemplateField::kAreaCreator:
      return *s.creator;
    case TemplateField::kFileName:
      return s.file->fileName;
    case TemplateField::kFileSize:
      return std::to_string(s.file->size);
    case TemplateField::kFileDate:
      return dateText(s.file->date);
    case TemplateField::kFileOrigin:
      return addressText(s.file->origin);
    case TemplateField::kFileUploader:
      return addressText(s.file->uploader);
    case TemplateField::kFileDescription:
      return joined(s.file->descLines);
    case TemplateField::kLine:
      return *s.line;
    // Conditions, which holds() answers from the scope's flags.
    case TemplateField::kFirst:
    case TemplateField::kReportOrigin:
      break;
  }
  return "";
}

bool holds(const TemplateNode& node, const Scope& s) {
  bool value = false;
  if (node.field == TemplateField::kFirst) {
    value = s.first;
  } else if (node.field == TemplateField::kReportOrigin) {
    value = s.reportOrigin;
  } else if (node.field == TemplateField::kFileDescription && node.fits < 0) {
    // Asks for lines, not for text: a single empty line counts as a description, though joined()
    // makes nothing of it.
    value = !s.file->descLines.empty();
  } else {
    std::string text = valueOf(node.field, s);
    value =
        node.fits < 0 ? !text.empty() : corvane::utf8Length(text) <= static_cast<size_t>(node.fits);
  }
  // Negation comes last, so {if not} turns round the flags, the non-empty test and the fits test
  // alike.
  return value != node.negated;
}

// Walks the node tree depth first: run() and each() call each other for nested blocks, and text
// reaches the result through append(), which keeps the bound. The areas are held by pointer and
// must outlive the renderer.
class Renderer {
 public:
  explicit Renderer(size_t bound, const std::vector<std::vector<const NewFile*>>* areas = nullptr)
      : areas_(areas), bound_(bound) {}

  void run(const std::vector<TemplateNode>& nodes, const Scope& s) {
    for (const TemplateNode& node : nodes) {
      // Once append() has cut the text, this check unwinds the nested calls; a later short node
      // would otherwise be added after the gap.
      if (out_.cut) return;
      switch (node.type) {
        case TemplateNode::Type::kText:
          append(node.text);
          break;
        case TemplateNode::Type::kValue:
          append(shown(node, s));
          break;
        case TemplateNode::Type::kIf:
          run(holds(node, s) ? node.body : node.otherwise, s);
          break;
        case TemplateNode::Type::kEach:
          each(node, s);
          break;
      }
    }
  }

  RenderedText take() { return std::move(out_); }

 private:
  void each(const TemplateNode& node, const Scope& outer) {
    // Works on a copy, so values set for the body do not leak into what follows the loop.
    Scope s = outer;
    if (node.loop == TemplateLoop::kAreas) {
      for (size_t i = 0; i < areas_->size() && !out_.cut; ++i) {
        s.area = &(*areas_)[i];
        s.first = i == 0;
        run(node.body, s);
      }
    } else if (node.loop == TemplateLoop::kFiles) {
      for (size_t i = 0; i < outer.area->size() && !out_.cut; ++i) {
        s.file = (*outer.area)[i];
        s.first = i == 0;
        run(node.body, s);
      }
    } else {
      const std::vector<std::string>& lines = outer.file->descLines;
      for (size_t i = 0; i < lines.size() && !out_.cut; ++i) {
        s.line = &lines[i];
        s.first = i == 0;
        run(node.body, s);
      }
    }
  }

  // Line breaks go first, since wrapDescLine() may put in CRs of its own that have to stay. A
  // wrapped value returns before the padding, so its width is not applied.
  static std::string shown(const TemplateNode& node, const Scope& s) {
    std::string text = valueOf(node.field, s);
    corvane::keepOnOneLine(text);  // a CR would start a line of its own, a kludge even
    if (node.wraps) return wrapDescLine(text, node.wrap);
    size_t width = corvane::utf8Length(text);
    // A width pads but does not shorten. Returning here also keeps the unsigned subtraction below
    // from wrapping round.
    if (width >= static_cast<size_t>(node.width)) return text;
    std::string pad(static_cast<size_t>(node.width) - width, ' ');
    return node.leftAligned ? text + pad : pad + text;
  }

  // Adds the text whole or not at all; a total of exactly the bound still fits.
  void append(const std::string& text) {
    if (out_.text.size() + text.size() <= bound_) {
      out_.text += text;
      return;
    }
    out_.cut = true;
    // Drops the unfinished last line, so the message ends after a CR, or is empty if no line was
    // complete.
    size_t lastLine = out_.text.rfind('\r');
    out_.text.resize(lastLine == std::string::npos ? 0 : lastLine + 1);
  }

  const std::vector<std::vector<const NewFile*>>* areas_;
  size_t bound_;
  RenderedText out_;
};

// For example, one file in area "A" (description "Area A", name "A.ZIP") with 1000 empty lines
// counts 256 + 12 + 64000 = 64268 bytes, which gives 1048576 + 16 * 64268 = 2076864.
size_t boundFor(const std::vector<std::vector<const NewFile*>>& areas) {
  size_t bytes = 0;
  for (const std::vector<const NewFile*>& files : areas) {
    for (const NewFile* f : files) {
      bytes += kFileWeight + f->areaName.size() + f->areaDescription.size() + f->fileName.size();
      for (const std::string& line : f->descLines) bytes += kLineWeight + line.size();
    }
  }
  return kBaseBound + kBoundPerByte * bytes;
}

}  // namespace

RenderedText renderNewFiles(const ReportTemplate& report,
                            const std::vector<std::vector<const NewFile*>>& areas,
                            bool reportOrigin) {
  Renderer renderer(boundFor(areas), &areas);
  Scope s;
  s.reportOrigin = reportOrigin;
  renderer.run(report.nodes, s);
  return renderer.take();
}

RenderedText renderNewArea(const ReportTemplate& notice, const std::string& name,
                           const std::string& description, const std::string& creator) {
  // No areas are passed: the parser allows a notice no loops, so each() is not reached. Without
  // repetition the base bound is enough of a limit.
  Renderer renderer(kBaseBound);
  Scope s;
  s.name = &name;
  s.description = &description;
  s.creator = &creator;
  renderer.run(notice.nodes, s);
  return renderer.take();
}

}  // namespace movra
