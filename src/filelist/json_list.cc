// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "filelist/json_list.h"

#include <ctime>

#include "corvane/strings.h"
#include "filelist/iso_date.h"
#include "filelist/list_file.h"

namespace movra {
namespace {

// The document's "format" and "version": a reader checks them before it reads on.
constexpr std::string_view kFormat = "movra-filelist";
constexpr int kVersion = 1;

void appendMember(std::string& out, std::string_view name, std::string_view text) {
  appendJsonString(out, name);
  out += ':';
  appendJsonString(out, text);
}

// The number goes out without quotes; the int version and the size_t counts convert to this
// overload.
void appendMember(std::string& out, std::string_view name, uint64_t number) {
  appendJsonString(out, name);
  out += ':';
  out += std::to_string(number);
}

void appendFile(std::string& out, const ListedFile& file) {
  out += '{';
  appendMember(out, "name", file.name);
  out += ',';
  appendMember(out, "size", file.size);
  out += ',';
  appendMember(out, "modified", isoUtcTime(file.mtime));
  out += ",\"description\":[";
  for (size_t i = 0; i < file.desc.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, file.desc[i]);
  }
  out += ']';
  // An unknown count leaves the member out, which a reader can tell from a count of 0.
  if (file.downloads) {
    out += ',';
    appendMember(out, "downloads", *file.downloads);
  }
  out += '}';
}

}  // namespace

// Bytes from 0x80 up are copied as they are, so the result is valid UTF-8 only if `text` is.
void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += corvane::strprintf("\\u%04x", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

JsonList::JsonList(RunContext& context, const std::string& path) : context_(context), file_(path) {
  // A failure to open is not reported here: the reason waits in openError_ until finish() hands it
  // to commitListFile, which logs and counts it once.
  file_.open(&openError_);
  std::string head = "{";
  appendMember(head, "format", kFormat);
  head += ',';
  appendMember(head, "version", kVersion);
  head += ',';
  appendMember(head, "written", isoUtcTime(std::time(nullptr)));
  // Leaves the object and its "areas" array open; add() fills the array and finish() closes both.
  head += ",\"areas\":[";
  file_.write(head);
}

void JsonList::add(const ListedArea& area) {
  // The comma goes before each area but the first, so no area needs to know whether another
  // follows and the array never ends in a comma.
  std::string text = first_ ? "\n{" : ",\n{";
  first_ = false;
  appendMember(text, "name", area.name);
  text += ',';
  appendMember(text, "kind", area.bbs ? "bbs" : "file");
  text += ',';
  appendMember(text, "description", area.description);
  text += ',';
  appendMember(text, "fileCount", area.files.size());
  text += ',';
  appendMember(text, "totalSize", area.size);
  // An area without files has no newest time; writing its 0 would give a moment in 1970.
  if (!area.files.empty()) {
    text += ',';
    appendMember(text, "newest", isoUtcTime(area.newest));
  }
  text += ",\"files\":[";
  for (size_t i = 0; i < area.files.size(); ++i) {
    text += i > 0 ? ",\n" : "\n";
    appendFile(text, area.files[i]);
  }
  text += "]}";
  file_.write(text);
  files_ += area.files.size();
  size_ += area.size;
}

// Call once, after the last area. The totals stand at the end because the areas are written out as
// they come: areas of 2 and 3 files end the document with a "fileCount" of 5.
void JsonList::finish() {
  std::string tail = "],";
  appendMember(tail, "fileCount", files_);
  tail += ',';
  appendMember(tail, "totalSize", size_);
  tail += "}\n";
  file_.write(tail);
  commitListFile(context_, file_, openError_);
}

}  // namespace movra
