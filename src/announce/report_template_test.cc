// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/report_template.h"

#include <gtest/gtest.h>

#include "announce/report_templates.h"
#include "test_support.h"

namespace movra {
namespace {

// A text that does not parse fails the test with the parser's message, but the test goes on with
// whatever was filled in.
ReportTemplate parsed(const std::string& text, TemplateKind kind = TemplateKind::kNewFiles) {
  ReportTemplate result;
  std::string err;
  EXPECT_TRUE(parseReportTemplate(text, "t.tpl", kind, &result, &err)) << err;
  return result;
}

// Makes a record with fixed addresses and date. Only area "A" has a description, so both outcomes
// of a test on it can be had by choosing the area.
NewFile file(const std::string& area, const std::string& name, uint64_t size,
             std::vector<std::string> lines) {
  NewFile f;
  f.areaName = area;
  f.areaDescription = area == "A" ? "Area A" : "";
  f.fileName = name;
  f.size = size;
  f.descLines = std::move(lines);
  // The fourth number is left at its default, which the expected texts show as ".0".
  f.origin[0] = 2, f.origin[1] = 222, f.origin[2] = 2;
  f.uploader[0] = 2, f.uploader[1] = 5020, f.uploader[2] = 2, f.uploader[3] = 7;
  f.date = 1415567298;  // 2014-11-09
  return f;
}

// The built-in templates are the ones docs/templates/ ships to start from, and the example of
// docs/templates.md is a template.
TEST(ReportTemplateTest, BuiltInsAreTheShippedFiles) {
  // Compared byte for byte: a change to a built-in text has to be made in its docs/templates/ file
  // too, and the other way round.
  EXPECT_EQ(movra_test::readFile(MOVRA_SOURCE_DIR "/docs/templates/newfiles.tpl"),
            builtInTemplateText(TemplateKind::kNewFiles));
  EXPECT_EQ(movra_test::readFile(MOVRA_SOURCE_DIR "/docs/templates/newarea.tpl"),
            builtInTemplateText(TemplateKind::kNewArea));
  for (TemplateKind kind : {TemplateKind::kNewFiles, TemplateKind::kNewArea}) {
    parsed(std::string(builtInTemplateText(kind)), kind);
  }
  const std::string doc = movra_test::readFile(MOVRA_SOURCE_DIR "/docs/templates.md");
  // Finds the first fence after the heading that has nothing behind it on its line. Without the
  // heading the inner search gives npos, so the outer one does too and the assertion stops the
  // test.
  const size_t example = doc.find("```\n", doc.find("## An example"));
  ASSERT_NE(std::string::npos, example);
  // The 4 skips the fence's three backquotes and its line end; the length runs to the closing
  // fence.
  parsed(doc.substr(example + 4, doc.find("```", example + 4) - example - 4));
}

// Every placeholder, condition and loop of a report, with widths, a wrap, escapes, comments,
// lines of block tags alone and a line continued.
TEST(ReportTemplateTest, EveryPlaceholderAndLoop) {
  const ReportTemplate t = parsed(
      "{# a comment line makes nothing}\n"
      "Report {{new}\n"
      "{each area}\n"
      "[{area.name:-4}|{area.description:8}|{area.files}|{area.bytes}]{if first} first{end}\n"
      "{each file}\n"
      "{if file.name fits 5}short{else}long{end} {file.name} {file.size:-6}| {file.date} "
      "{file.origin} {file.uploader}\\\n"
      "{if not file.description} -\n"
      "{else} {file.description}\n"
      "{end}\n"
      "{each line}\n"
      "{if not first}  {end}{line|wrap(10,2,12)}\n"
      "{end}\n"
      "{if reportOrigin}origin on{#}\n"
      "{end}\n"
      "{end}\n"
      "{end}\n"
      "end\n"
      "no line end");
  // The three files share out the branches: two lines for {if not first} and the wrap, no lines
  // for {if not file.description}, and a size of 0 in an area without a description. "A.ZIP" has 5
  // characters and just meets "fits 5"; "LONGER.ZIP" has 10 and does not. Area A's bytes are 1234
  // + 5 = 1239.
  const NewFile a1 = file("A", "A.ZIP", 1234, {"one", "a line of twenty two"});
  const NewFile a2 = file("A", "LONGER.ZIP", 5, {});
  const NewFile b1 = file("BB", "B.ZIP", 0, {"b"});
  const std::vector<std::vector<const NewFile*>> areas = {{&a1, &a2}, {&b1}};
  // In the expected text the two spaces before "a line of" come from the {if not first} block,
  // those before "twenty two" from the wrap's indent of 2. The backslash in the template joins the
  // description, or the "-", to the line of the addresses.
  RenderedText out = renderNewFiles(t, areas, true);
  EXPECT_FALSE(out.cut);
  EXPECT_EQ(
      "Report {new}\r"
      "[A   |  Area A|2|1239] first\r"
      "short A.ZIP 1234  | 2014-11-09 2:222/2.0 2:5020/2.7 one a line of twenty two\r"
      "one\r"
      "  a line of \r  twenty two \r"
      "origin on\r"
      "long LONGER.ZIP 5     | 2014-11-09 2:222/2.0 2:5020/2.7 -\r"
      "origin on\r"
      "[BB  |        |1|0]\r"
      "short B.ZIP 0     | 2014-11-09 2:222/2.0 2:5020/2.7 b\r"
      "b\r"
      "origin on\r"
      "end\r"
      "no line end",
      out.text);
  // The same template and files again, to show that the flag alone decides about the origin lines.
  EXPECT_EQ(std::string::npos, renderNewFiles(t, areas, false).text.find("origin on"));
}

// Values are kept on their line and widths count characters, not bytes.
TEST(ReportTemplateTest, ValuesStayOnTheirLineAndCountCharacters) {
  const ReportTemplate t =
      parsed("{each area}{each file}{file.name:-6}|{file.description}\n{end}{end}");
  // The name is 5 characters in 6 bytes, so a width of 6 adds one space; counting bytes would add
  // none. The CR in the description has to come out as a space, while the \x01 stays, now in the
  // middle of a line.
  const NewFile f = file("A", "\xd0\xaf.ZIP", 1, {"two\rlines\x01MSGID: x"});
  EXPECT_EQ("\xd0\xaf.ZIP |two lines\x01MSGID: x\r", renderNewFiles(t, {{&f}}, false).text);
}

TEST(ReportTemplateTest, NewAreaNotice) {
  const ReportTemplate t = parsed(
      "{area.name} ({area.description:-6}) for {area.creator}\n"
      "{if not area.description}no description{end}\n",
      TemplateKind::kNewArea);
  // The condition's line holds more than block tags, so its line end remains even when the
  // condition fails: hence the second CR.
  EXPECT_EQ("NEW.AREA (Stuff ) for 2:5020/2\r\r",
            renderNewArea(t, "NEW.AREA", "Stuff", "2:5020/2").text);
  // An empty value is padded like any other, here to six spaces.
  EXPECT_EQ("X (      ) for 2:5020/2\rno description\r",
            renderNewArea(t, "X", "", "2:5020/2").text);
}

// A template that repeats itself for every line it loops over ends at its bound, at a line end.
TEST(ReportTemplateTest, AHugeLoopIsBounded) {
  // Two such lines for each of 1000 description lines would make about 60 MB.
  std::string body = std::string(30000, 'x') + "\n";
  const ReportTemplate t =
      parsed("{each area}{each file}{each line}" + body + body + "{end}{end}{end}");
  // The lines are empty, so they raise the bound by their weight alone; it comes to 2076864 bytes,
  // between the 1 and 3 MiB checked below.
  const NewFile f = file("A", "A.ZIP", 1, std::vector<std::string>(1000, ""));
  RenderedText out = renderNewFiles(t, {{&f}}, false);
  EXPECT_TRUE(out.cut);
  EXPECT_LT(out.text.size(), size_t{3} << 20);
  EXPECT_GT(out.text.size(), size_t{1} << 20);
  EXPECT_EQ('\r', out.text.back());
}

TEST(ReportTemplateTest, ErrorsNameFileLineAndTag) {
  struct Case {
    std::string text;
    TemplateKind kind;
    std::string error;
  } cases[] = {
      {"ok\n{file.nmae}\n", TemplateKind::kNewFiles,
       "t.tpl:2: unknown placeholder {file.nmae}\n{file.nmae}\n^\n"},
      {"{each area}\n{each file}\n x {end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: {each} without {end}\n{each area}\n^\n"},
      {"{if first}", TemplateKind::kNewFiles, "t.tpl:1: {first} outside a loop\n{if first}\n^\n"},
      {"{each area}{end}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: {end} without {each} or {if}\n{each area}{end}{end}\n                ^\n"},
      {"{each area}{file.name}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: {file.name} outside {each file}\n{each area}{file.name}{end}\n           ^\n"},
      {"{each file}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: {each file} outside {each area}\n{each file}{end}\n^\n"},
      {"{each area}{each area}{end}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: {each area} inside another loop\n{each area}{each area}{end}{end}\n"
       "           ^\n"},
      {"{each areas}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: unknown loop: the loops are {each area}, {each file} and {each line}\n"
       "{each areas}{end}\n^\n"},
      {"{each area}{area.name:x}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: bad width \"x\": a number from 1 to 255, with - before it to pad after the "
       "value\n{each area}{area.name:x}{end}\n           ^\n"},
      {"{each area}{area.name:256}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: bad width \"256\": a number from 1 to 255, with - before it to pad after the "
       "value\n{each area}{area.name:256}{end}\n           ^\n"},
      {"{each area}{area.name|wrap(0,2)}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: bad filter \"wrap(0,2)\": wrap(WIDTH,INDENT) or wrap(WIDTH,INDENT,OVER), "
       "numbers up to 255\n{each area}{area.name|wrap(0,2)}{end}\n           ^\n"},
      {"{each area}{if area.name fits}{end}{end}\n", TemplateKind::kNewFiles,
       "t.tpl:1: bad condition: {if [not] NAME [fits N]}\n"
       "{each area}{if area.name fits}{end}{end}\n           ^\n"},
      {"{else}\n", TemplateKind::kNewFiles, "t.tpl:1: {else} without {if}\n{else}\n^\n"},
      {"{reportOrigin}\n", TemplateKind::kNewFiles,
       "t.tpl:1: {reportOrigin} is a condition: {if reportOrigin}\n{reportOrigin}\n^\n"},
      {"a {b\n", TemplateKind::kNewFiles, "t.tpl:1: { without } (write {{ for a {)\na {b\n  ^\n"},
      {"a\x01"
       "b\n",
       TemplateKind::kNewFiles, "t.tpl:1: control character in a template\na?b\n ^\n"},
      {"{each area}\n", TemplateKind::kNewArea,
       "t.tpl:1: the new-area notice has no loops: it is about one area\n{each area}\n^\n"},
      {"{area.bytes}\n", TemplateKind::kNewArea,
       "t.tpl:1: unknown placeholder {area.bytes}\n{area.bytes}\n^\n"},
      {"{area.creator}\n", TemplateKind::kNewFiles,
       "t.tpl:1: unknown placeholder {area.creator}\n{area.creator}\n^\n"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left from the one before cannot pass for this one's.
    ReportTemplate t;
    std::string err;
    EXPECT_FALSE(parseReportTemplate(c.text, "t.tpl", c.kind, &t, &err)) << c.text;
    EXPECT_EQ(c.error, err) << c.text;
  }
}

// Conditions nest 16 deep, no deeper; a template is at most 64 KiB.
TEST(ReportTemplateTest, NestingAndSizeAreBounded) {
  std::string deep = "{each area}", ends = "{end}";
  // {each area} is the first level and the 15 conditions make 16, the deepest allowed.
  for (int i = 0; i < 15; ++i) {
    deep += "{if area.name}";
    ends += "{end}";
  }
  parsed(deep + ends);
  // The 17th level has no {end} tags after it, yet the depth is what gets reported: it is checked
  // as the tag opens.
  const std::string deeper = deep + "{if area.name}";
  ReportTemplate t;
  std::string err;
  EXPECT_FALSE(parseReportTemplate(deeper, "t.tpl", TemplateKind::kNewFiles, &t, &err));
  // "{if area.name}" is 14 characters long, so the caret stands under the start of the last tag.
  EXPECT_EQ("t.tpl:1: nested deeper than 16 levels\n" + deeper + "\n" +
                std::string(deeper.size() - 14, ' ') + "^\n",
            err);
  // One byte over the limit. This error is about the file as a whole, so it has neither line
  // number nor caret.
  EXPECT_FALSE(parseReportTemplate(std::string(kMaxTemplateSize + 1, 'x'), "t.tpl",
                                   TemplateKind::kNewFiles, &t, &err));
  EXPECT_EQ("t.tpl: longer than 65536 bytes\n", err);
}

}  // namespace
}  // namespace movra
