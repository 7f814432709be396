// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/report_template.h"

#include <optional>
#include <sstream>

#include "corvane/config_line_reader.h"
#include "corvane/decimal.h"

namespace movra {
namespace {

// Turns the text of a report template into a tree of text, value, condition and loop nodes, or
// into one error message that shows the place. The text is read line by line and tag by tag.
// Blocks not yet ended wait on a stack, and a new node goes into the innermost of them, or into
// the top list when none is open. {end} takes a block off the stack and hangs it into the one
// around it. The two tables below decide which names exist and where they may stand, so misplaced
// tags are refused here. The first error stops the reading, and the nodes are handed over only
// after the last line.
constexpr size_t kMaxNesting = 16;
// The upper bound of each number in a template: widths, indents and the N of "fits". The error
// messages spell out 255, so they have to change with it.
constexpr int kMaxWidth = 255;

// Where a field may stand: in the loop it belongs to, in the templates that have it.
struct FieldName {
  const char* name;
  TemplateField field;
  std::optional<TemplateLoop> loop;  // the loop it needs; none: anywhere
  std::optional<TemplateKind> only;  // the one kind of template that has it
  bool flag;                         // a condition only, no value
};

// A name may stand here only once: field() stops at the first entry of that name when it belongs
// to the other kind of template, and would not reach a second one.
constexpr FieldName kFields[] = {
    {"area.name", TemplateField::kAreaName, TemplateLoop::kAreas, std::nullopt, false},
    {"area.description", TemplateField::kAreaDescription, TemplateLoop::kAreas, std::nullopt,
     false},
    {"area.files", TemplateField::kAreaFiles, TemplateLoop::kAreas, TemplateKind::kNewFiles, false},
    {"area.bytes", TemplateField::kAreaBytes, TemplateLoop::kAreas, TemplateKind::kNewFiles, false},
    {"area.creator", TemplateField::kAreaCreator, std::nullopt, TemplateKind::kNewArea, false},
    {"file.name", TemplateField::kFileName, TemplateLoop::kFiles, std::nullopt, false},
    {"file.size", TemplateField::kFileSize, TemplateLoop::kFiles, std::nullopt, false},
    {"file.date", TemplateField::kFileDate, TemplateLoop::kFiles, std::nullopt, false},
    {"file.origin", TemplateField::kFileOrigin, TemplateLoop::kFiles, std::nullopt, false},
    {"file.uploader", TemplateField::kFileUploader, TemplateLoop::kFiles, std::nullopt, false},
    {"file.description", TemplateField::kFileDescription, TemplateLoop::kFiles, std::nullopt,
     false},
    {"line", TemplateField::kLine, TemplateLoop::kLines, std::nullopt, false},
    {"first", TemplateField::kFirst, std::nullopt, std::nullopt, true},
    {"reportOrigin", TemplateField::kReportOrigin, std::nullopt, TemplateKind::kNewFiles, true},
};

struct LoopName {
  const char* name;
  TemplateLoop loop;
  std::optional<TemplateLoop> inside;  // the loop it must stand in; none: outside every loop
};

// The loops form a strict chain, area around file around line. The message for an unknown loop
// lists these names by hand.
constexpr LoopName kLoops[] = {
    {"area", TemplateLoop::kAreas, std::nullopt},
    {"file", TemplateLoop::kFiles, TemplateLoop::kAreas},
    {"line", TemplateLoop::kLines, TemplateLoop::kFiles},
};

const char* loopName(TemplateLoop loop) {
  for (const LoopName& l : kLoops) {
    if (l.loop == loop) return l.name;
  }
  return "";
}

// Splits at white space of any length, so "{ each  area }" reads like "{each area}". It also means
// that a filter must be written without blanks: "wrap(50, 24)" would fall into two words and be
// refused as an unknown tag.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The range is checked on the 64-bit value, before the cast, so a large number is refused and
// cannot wrap round into the range.
std::optional<int> numberIn(std::string_view text, int least) {
  std::optional<int64_t> value = corvane::parseDecimal(text);
  if (!value || *value < least || *value > kMaxWidth) return std::nullopt;
  return static_cast<int>(*value);
}

// The open loops and conditions while a template is read.
struct OpenBlock {
  TemplateNode node;
  // Once {else} has been read, new nodes go to the second branch.
  bool inElse = false;
  unsigned line = 0;  // where it opened
  size_t column = 0;
  // A missing {end} is noticed only after the last line, when line_ has long moved on, so the
  // opening line is kept for the message.
  std::string lineText;
};

// One object reads one template: the line number, the open blocks and the finished nodes build up
// during parse and are not reset.
class Parser {
 public:
  Parser(const std::string& source, TemplateKind kind) : source_(source), kind_(kind) {}

  bool parse(std::string_view text, ReportTemplate* parsed, std::string* err) {
    err_ = err;
    parsed->kind = kind_;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      // A last line without a line feed gets no CR: "a\nb" becomes "a\rb". An empty template is
      // valid and has no nodes.
      bool ended = end != std::string_view::npos;
      std::string line(text.substr(start, ended ? end - start : std::string_view::npos));
      start = ended ? end + 1 : text.size();
      ++lineNumber_;
      // Takes off the CR of a CR LF line end, which would otherwise be refused below as a control
      // character.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!parseLine(line, ended)) return false;
    }
    if (!open_.empty()) {
      // When several blocks are open, the innermost one is named.
      const OpenBlock& block = open_.back();
      return fail(block.lineText, block.line, block.column,
                  block.node.type == TemplateNode::Type::kEach ? "{each} without {end}"
                                                               : "{if} without {end}");
    }
    parsed->nodes = std::move(top_);
    return true;
  }

 private:
  // The result is false in each case, so that a caller can report and leave in one statement.
  bool fail(const std::string& text, unsigned line, size_t column, const std::string& message) {
    *err_ = corvane::formatConfigError(source_, line, text, column, message);
    return false;
  }
  bool fail(size_t column, const std::string& message) {
    return fail(line_, lineNumber_, column, message);
  }

  // The reference is good only until a block is opened or closed, so it is fetched anew for each
  // node.
  std::vector<TemplateNode>& target() {
    if (open_.empty()) return top_;
    OpenBlock& block = open_.back();
    return block.inElse ? block.node.otherwise : block.node.body;
  }

  // Joins text to a text node just before it, so plain lines that follow one another make a single
  // node, line ends included.
  void addText(const std::string& text) {
    if (text.empty()) return;
    std::vector<TemplateNode>& nodes = target();
    if (!nodes.empty() && nodes.back().type == TemplateNode::Type::kText) {
      nodes.back().text += text;
      return;
    }
    TemplateNode node;
    node.text = text;
    nodes.push_back(std::move(node));
  }

  // A line of block tags alone makes no text, not even its line end; any other line's text
  // is kept, and so is its line end (as CR) unless a backslash ends the line.
  bool parseLine(std::string line, bool ended) {
    // Only the very last character counts: a backslash with a blank behind it is ordinary text.
    // The CR of a CR LF line is already gone here.
    bool continued = !line.empty() && line.back() == '\\';
    if (continued) line.pop_back();
    line_ = line;
    std::string text;
    bool anyText = false, onlyBlocks = true;
    for (size_t pos = 0; pos < line.size();) {
      // Without the cast, bytes of 0x80 and above could be negative where char is signed, and
      // UTF-8 letters would be taken for control characters.
      const unsigned char c = static_cast<unsigned char>(line[pos]);
      if (c < 0x20 && c != '\t') {
        // A NUL would end the message, a CR start a line, a ^A a kludge of the template's.
        return fail(pos, "control character in a template");
      }
      // "{{" gives one brace, and a closing brace outside a tag is plain text, so "{{a}" yields
      // "{a}".
      if (c != '{' || (pos + 1 < line.size() && line[pos + 1] == '{')) {
        text += line[pos];
        pos += c == '{' ? 2 : 1;
        anyText = true;
        continue;
      }
      // A tag has to close on its own line, and the first } ends it, in a comment too.
      size_t close = line.find('}', pos);
      if (close == std::string::npos) return fail(pos, "{ without } (write {{ for a {)");
      // The text so far must be stored before the tag is read, because the tag may change where
      // nodes go: in "a{end}b" the a belongs inside the block and the b behind it.
      addText(text);
      text.clear();
      bool block = false;
      if (!parseTag(std::string_view(line).substr(pos + 1, close - pos - 1), pos, &block)) {
        return false;
      }
      onlyBlocks = onlyBlocks && block;
      anyText = anyText || !block;
      pos = close + 1;
    }
    addText(text);
    // Blanks count as text, so an indented {end} keeps its blanks and its line end. An empty line
    // is no tag line and gives a CR. The three lines "{each file}", "{file.name}" and "{end}" thus
    // make a loop whose body is the name and one CR.
    bool standalone = onlyBlocks && !anyText && !line.empty();
    // The CR goes where the line leaves off: inside a block still open at that point, or behind
    // one that was closed on the line.
    if (ended && !continued && !standalone) addText("\r");
    return true;
  }

  bool parseTag(std::string_view inner, size_t column, bool* block) {
    *block = true;
    // A comment counts as a block tag, so a line holding nothing else leaves no trace. The # must
    // follow the brace directly.
    if (!inner.empty() && inner[0] == '#') return true;
    std::vector<std::string> words = wordsOf(inner);
    if (words.empty()) return fail(column, "empty {} (write {{ for a {)");
    if (words[0] == "each") return openEach(words, column);
    if (words[0] == "if") return openIf(words, column);
    // With further words, {else} and {end} fall through to the unknown tag message below.
    if (words[0] == "else" && words.size() == 1) return openElse(column);
    if (words[0] == "end" && words.size() == 1) return closeBlock(column);
    *block = false;
    if (words.size() != 1) return fail(column, "unknown tag {" + std::string(inner) + "}");
    return addValue(words[0], column);
  }

  // Conditions are passed over, so an {if} between two loops does not hide the outer one.
  std::optional<TemplateLoop> innermostLoop() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      if (it->node.type == TemplateNode::Type::kEach) return it->node.loop;
    }
    return std::nullopt;
  }

  // Looks at all open loops, not just the innermost: {area.name} may stand inside {each file}.
  bool inLoop(TemplateLoop loop) const {
    for (const OpenBlock& block : open_) {
      if (block.node.type == TemplateNode::Type::kEach && block.node.loop == loop) return true;
    }
    // The notice is about one area: its values stand anywhere.
    return kind_ == TemplateKind::kNewArea && loop == TemplateLoop::kAreas;
  }

  bool open(TemplateNode node, size_t column) {
    // Loops and conditions count alike; the seventeenth block open at once is refused.
    if (open_.size() >= kMaxNesting) {
      return fail(column, "nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    open_.push_back({std::move(node), false, lineNumber_, column, line_});
    return true;
  }

  bool openEach(const std::vector<std::string>& words, size_t column) {
    const LoopName* found = nullptr;
    for (const LoopName& l : kLoops) {
      if (words.size() == 2 && words[1] == l.name) found = &l;
    }
    if (!found)
      return fail(column, "unknown loop: the loops are {each area}, {each file} and {each line}");
    if (kind_ == TemplateKind::kNewArea) {
      return fail(column, "the new-area notice has no loops: it is about one area");
    }
    // Compares optionals: {each area} needs both to be empty. {each line} directly inside {each
    // area} finds kAreas where kFiles is needed and is refused as outside {each file}.
    if (innermostLoop() != found->inside) {
      return fail(column, found->inside ? std::string("{each ") + found->name + "} outside {each " +
                                              loopName(*found->inside) + "}"
                                        : std::string("{each area} inside another loop"));
    }
    TemplateNode node;
    node.type = TemplateNode::Type::kEach;
    node.loop = found->loop;
    return open(std::move(node), column);
  }

  // A field name of this kind of template, in reach where it stands.
  const FieldName* field(const std::string& name, size_t column) {
    for (const FieldName& f : kFields) {
      if (name != f.name) continue;
      // A field of the other kind of template is reported like a name that does not exist.
      if (f.only && *f.only != kind_) break;
      if (f.loop && !inLoop(*f.loop)) {
        fail(column, "{" + name + "} outside {each " + loopName(*f.loop) + "}");
        return nullptr;
      }
      // {first} fits any loop, which the single loop of a table entry cannot express, so it is
      // checked by hand.
      if (f.field == TemplateField::kFirst && !innermostLoop()) {
        fail(column, "{first} outside a loop");
        return nullptr;
      }
      return &f;
    }
    // The error is written before null is returned, so callers just return false and must not
    // report again.
    fail(column, "unknown placeholder {" + name + "}");
    return nullptr;
  }

  // {if [not] NAME [fits N]}
  bool openIf(const std::vector<std::string>& words, size_t column) {
    TemplateNode node;
    node.type = TemplateNode::Type::kIf;
    size_t at = 1;
    if (at < words.size() && words[at] == "not") {
      node.negated = true;
      ++at;
    }
    if (at >= words.size()) return fail(column, "{if} without a name");
    const FieldName* f = field(words[at++], column);
    if (!f) return false;
    node.field = f->field;
    // "fits" is taken only with exactly one word behind it, and not for a flag, which has no value
    // to measure. "{if first fits 3}" therefore leaves words over and ends as a bad condition.
    if (at + 2 == words.size() && words[at] == "fits" && !f->flag) {
      // Unlike a padding width, the limit may be 0.
      std::optional<int> fits = numberIn(words[at + 1], 0);
      if (!fits) return fail(column, "bad width \"" + words[at + 1] + "\": a number from 0 to 255");
      node.fits = *fits;
      at += 2;
    }
    if (at != words.size()) return fail(column, "bad condition: {if [not] NAME [fits N]}");
    return open(std::move(node), column);
  }

  bool openElse(size_t column) {
    // Only the innermost block counts: an {else} directly inside a loop, or a second one in the
    // same {if}, is refused.
    if (open_.empty() || open_.back().node.type != TemplateNode::Type::kIf || open_.back().inElse) {
      return fail(column, "{else} without {if}");
    }
    open_.back().inElse = true;
    return true;
  }

  bool closeBlock(size_t column) {
    if (open_.empty()) return fail(column, "{end} without {each} or {if}");
    // The node is moved out and the block popped before target() is asked. Asked earlier, it would
    // name a list inside the block that is being closed.
    TemplateNode node = std::move(open_.back().node);
    open_.pop_back();
    target().push_back(std::move(node));
    return true;
  }

  // NAME, NAME:W, NAME:-W or NAME|wrap(W,I[,O])
  bool addValue(const std::string& placeholder, size_t column) {
    // The first : or | decides, so a value has a width or a filter but not both: in
    // "file.name:10|wrap(50,24)" all behind the colon is read as a width and refused.
    size_t cut = placeholder.find_first_of(":|");
    const FieldName* f = field(placeholder.substr(0, cut), column);
    if (!f) return false;
    if (f->flag)
      return fail(column, "{" + std::string(f->name) + "} is a condition: {if " + f->name + "}");
    TemplateNode node;
    node.type = TemplateNode::Type::kValue;
    node.field = f->field;
    if (cut != std::string::npos && placeholder[cut] == ':') {
      std::string_view width = std::string_view(placeholder).substr(cut + 1);
      // The minus is a sign for alignment and not part of the number: "file.name:-12" gives width
      // 12 with leftAligned set.
      node.leftAligned = !width.empty() && width[0] == '-';
      if (node.leftAligned) width.remove_prefix(1);
      std::optional<int> value = numberIn(width, 1);
      if (!value) {
        return fail(column,
                    "bad width \"" + placeholder.substr(cut + 1) +
                        "\": a number from 1 to 255, with - before it to pad after the value");
      }
      node.width = *value;
    } else if (cut != std::string::npos) {
      node.wraps = parseWrap(placeholder.substr(cut + 1), &node.wrap);
      if (!node.wraps) {
        return fail(column,
                    "bad filter \"" + placeholder.substr(cut + 1) +
                        "\": wrap(WIDTH,INDENT) or wrap(WIDTH,INDENT,OVER), numbers up to 255");
      }
    }
    target().push_back(std::move(node));
    return true;
  }

  static bool parseWrap(const std::string& filter, WrapRule* rule) {
    const std::string head = "wrap(";
    // The first test also makes sure that the filter is not empty before back() looks at it.
    if (filter.rfind(head, 0) != 0 || filter.back() != ')') return false;
    std::vector<int> numbers;
    std::string_view args =
        std::string_view(filter).substr(head.size(), filter.size() - head.size() - 1);
    while (true) {
      size_t comma = args.find(',');
      // The width must be at least 1, the numbers after it may be 0. A trailing comma leaves an
      // empty last argument.
      std::optional<int> n = numberIn(args.substr(0, comma), numbers.empty() ? 1 : 0);
      if (!n) return false;
      numbers.push_back(*n);
      if (comma == std::string_view::npos) break;
      args.remove_prefix(comma + 1);
    }
    if (numbers.size() < 2 || numbers.size() > 3) return false;
    rule->width = static_cast<size_t>(numbers[0]);
    rule->indent = static_cast<size_t>(numbers[1]);
    // Without a third number the width serves for it too: "wrap(50,24)" gives width 50, indent 24
    // and over 50.
    rule->over = static_cast<size_t>(numbers.size() == 3 ? numbers[2] : numbers[0]);
    return true;
  }

  // Only a reference: the name passed to the constructor must outlive the parser.
  const std::string& source_;
  TemplateKind kind_;
  std::string* err_ = nullptr;
  std::vector<TemplateNode> top_;
  // Outermost block first; the last one receives the new nodes.
  std::vector<OpenBlock> open_;
  unsigned lineNumber_ = 0;
  std::string line_;
};

}  // namespace

bool parseReportTemplate(std::string_view text, const std::string& source, TemplateKind kind,
                         ReportTemplate* parsed, std::string* err) {
  // A text of exactly the limit is still read. The error carries no line number, as no line has
  // been looked at yet.
  if (text.size() > kMaxTemplateSize) {
    *err = source + ": longer than " + std::to_string(kMaxTemplateSize) + " bytes\n";
    return false;
  }
  return Parser(source, kind).parse(text, parsed, err);
}

}  // namespace movra
