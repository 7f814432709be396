// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// Checks docs/configuration.md against the keyword table and the option tables, and the
// documented defaults against the initialisers of the records, so that the reference, the table
// and config.h cannot drift apart.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "corvane/config.h"
#include "corvane/config_keywords.h"
#include "corvane/config_statements.h"
#include "test_support.h"

namespace corvane {
namespace {

const char* const kDocPath = MOVRA_SOURCE_DIR "/docs/configuration.md";

// One heading of the reference and the lines under it, up to the next heading of any level.
// Lines inside ``` fences are body lines, never headings.
struct Section {
  int level = 0;
  std::string name;    // the text between backticks of "### `name`"; empty for other headings
  std::string parent;  // for a level-4 heading, the name of the level-3 heading above it
  unsigned line = 0;   // of the heading, from 1
  std::vector<std::string> body;
};

std::vector<Section> readSections(const std::string& text) {
  std::vector<Section> sections;
  std::istringstream in(text);
  std::string line;
  std::string parent;
  bool inFence = false;
  for (unsigned number = 1; std::getline(in, line); ++number) {
    if (line.rfind("```", 0) == 0) inFence = !inFence;
    size_t hashes = line.find_first_not_of('#');
    bool heading = !inFence && hashes > 0 && hashes != std::string::npos && line[hashes] == ' ';
    if (!heading) {
      if (!sections.empty()) sections.back().body.push_back(line);
      continue;
    }
    Section section;
    section.level = static_cast<int>(hashes);
    section.line = number;
    std::string title = line.substr(hashes + 1);
    if (title.size() > 2 && title.front() == '`' && title.back() == '`') {
      section.name = title.substr(1, title.size() - 2);
    }
    if (section.level <= 3) parent = section.level == 3 ? section.name : "";
    if (section.level == 4) section.parent = parent;
    sections.push_back(std::move(section));
  }
  return sections;
}

class ConfigDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text = movra_test::readFile(kDocPath);
    ASSERT_FALSE(text.empty()) << "cannot read " << kDocPath;
    sections_ = readSections(text);
    for (const Section& s : sections_) {
      if (s.level == 3 && !s.name.empty()) keywordSections_[s.name].push_back(&s);
    }
  }

  // Where a section is, for failure messages.
  static std::string at(const Section& s) {
    return "docs/configuration.md:" + std::to_string(s.line);
  }

  // The one "### `name`" section of a keyword, or null after reporting why there is none.
  const Section* keywordSection(const char* name) const {
    auto it = keywordSections_.find(name);
    if (it == keywordSections_.end()) {
      ADD_FAILURE() << "no \"### `" << name << "`\" heading";
      return nullptr;
    }
    if (it->second.size() > 1) {
      ADD_FAILURE() << "\"### `" << name << "`\" appears twice, at " << at(*it->second[0])
                    << " and " << at(*it->second[1]);
    }
    return it->second.front();
  }

  // The text of the section's one "Default:" line: TEXT of "Default: `TEXT`", "" for
  // "Default: none". False after reporting when the line is missing, repeated or malformed.
  static bool documentedDefault(const Section& s, std::string* text) {
    std::vector<std::string> lines;
    for (const std::string& line : s.body) {
      if (line.rfind("Default:", 0) == 0) lines.push_back(line);
    }
    if (lines.size() != 1) {
      ADD_FAILURE() << at(s) << ": `" << s.name << "` has " << lines.size()
                    << " \"Default:\" lines before the next heading, expected 1";
      return false;
    }
    const std::string& line = lines[0];
    if (line == "Default: none") {
      text->clear();
      return true;
    }
    const std::string prefix = "Default: `";
    if (line.size() > prefix.size() + 1 && line.rfind(prefix, 0) == 0 && line.back() == '`') {
      *text = line.substr(prefix.size(), line.size() - prefix.size() - 1);
      return true;
    }
    ADD_FAILURE() << at(s) << ": expected \"Default: `TEXT`\" or \"Default: none\", got \"" << line
                  << "\"";
    return false;
  }

  std::vector<Section> sections_;
  std::map<std::string, std::vector<const Section*>> keywordSections_;
};

TEST_F(ConfigDocs, EveryKeywordHasItsHeadingAndTheTablesDefault) {
  for (const Keyword& k : configKeywords()) {
    SCOPED_TRACE(k.name);
    const Section* section = keywordSection(k.name);
    if (!section) continue;
    std::string text;
    if (documentedDefault(*section, &text)) {
      EXPECT_EQ(k.defaultText, text) << at(*section);
    }
  }
}

TEST_F(ConfigDocs, EveryKeywordHeadingNamesAKeywordOfTheTable) {
  for (const auto& [name, sections] : keywordSections_) {
    const Keyword* k = findKeyword(name);
    EXPECT_TRUE(k != nullptr && name == k->name)
        << at(*sections.front()) << ": \"### `" << name << "`\" is not a keyword of the table"
        << (k ? std::string(" (the table spells it ") + k->name + ")" : "");
  }
}

// The bounds of a number keyword as the reference words them on its "Type:" line.
std::string boundsLine(const Keyword& k) {
  if (k.min == std::numeric_limits<int>::min()) return "Type: number.";
  if (k.max == std::numeric_limits<int>::max()) {
    return "Type: number, at least " + std::to_string(k.min) + ".";
  }
  return "Type: number, " + std::to_string(k.min) + " to " + std::to_string(k.max) + ".";
}

TEST_F(ConfigDocs, NumberKeywordsDocumentTheTablesBounds) {
  for (const Keyword& k : configKeywords()) {
    if (k.type != ValueType::kInt) continue;
    SCOPED_TRACE(k.name);
    const Section* section = keywordSection(k.name);
    if (!section) continue;
    std::string expected = boundsLine(k);
    bool found = false;
    for (const std::string& line : section->body) found = found || line == expected;
    EXPECT_TRUE(found) << at(*section) << ": expected the line \"" << expected << "\"";
  }
}

TEST_F(ConfigDocs, EveryOptionHasItsHeadingUnderItsStatement) {
  struct Statement {
    const char* keyword;  // the "### `keyword`" section the options are documented in
    std::vector<std::span<const char* const>> options;
  };
  const Statement statements[] = {
      {"FileArea", {fileAreaOptionNames(), subscriberOptionNames()}},
      {"NetmailArea", {messageAreaOptionNames()}},
      {"BbsArea", {bbsAreaOptionNames()}},
  };
  for (const Statement& statement : statements) {
    SCOPED_TRACE(statement.keyword);
    std::map<std::string, const Section*> documented;
    for (const Section& s : sections_) {
      if (s.level == 4 && s.parent == statement.keyword) documented[s.name] = &s;
    }
    std::map<std::string, bool> known;
    for (std::span<const char* const> names : statement.options) {
      for (const char* name : names) {
        known[name] = true;
        EXPECT_TRUE(documented.count(name))
            << "no \"#### `" << name << "`\" heading under \"### `" << statement.keyword << "`\"";
      }
    }
    for (const auto& [name, section] : documented) {
      EXPECT_TRUE(known.count(name)) << at(*section) << ": \"#### `" << name
                                     << "`\" is not an option of " << statement.keyword;
    }
  }
}

// The value a freshly constructed record holds in the field of a number or flag keyword.
bool initialValue(const ConfigField& field, long* value) {
  static const Config config;
  static const Link link;
  return std::visit(
      [&](auto member) {
        using Member = decltype(member);
        if constexpr (std::is_same_v<Member, int Config::*>) {
          *value = config.*member;
          return true;
        } else if constexpr (std::is_same_v<Member, int Link::*> ||
                             std::is_same_v<Member, unsigned Link::*>) {
          *value = static_cast<long>(link.*member);
          return true;
        } else {
          return false;
        }
      },
      field);
}

TEST_F(ConfigDocs, NumberAndFlagDefaultsAreTheInitialValues) {
  for (const Keyword& k : configKeywords()) {
    if (k.type != ValueType::kInt && k.type != ValueType::kFlag) continue;
    SCOPED_TRACE(k.name);
    const Section* section = keywordSection(k.name);
    std::string text;
    if (!section || !documentedDefault(*section, &text)) continue;
    long documented = 0;
    if (k.type == ValueType::kFlag) {
      int flag = 0;
      ASSERT_TRUE(parseFlag(text, &flag)) << "default \"" << text << "\" is no flag";
      documented = flag;
    } else {
      ASSERT_TRUE(parseBoundedInt(text, k.min, k.max, &documented))
          << "default \"" << text << "\" is no number within the keyword's bounds";
    }
    long initial = 0;
    ASSERT_TRUE(initialValue(k.field, &initial)) << "the field is no int of Config or Link";
    EXPECT_EQ(documented, initial) << "documented default \"" << text << "\" at " << at(*section);
  }
}

// The value a freshly constructed record holds in the field of a text or charset keyword.
bool initialText(const ConfigField& field, std::string* value) {
  static const Config config;
  static const Link link;
  return std::visit(
      [&](auto member) {
        using Member = decltype(member);
        if constexpr (std::is_same_v<Member, std::string Config::*>) {
          *value = config.*member;
          return true;
        } else if constexpr (std::is_same_v<Member, TextCharset Config::*>) {
          *value = textCharsetName(config.*member);
          return true;
        } else if constexpr (std::is_same_v<Member, std::optional<TextCharset> Config::*>) {
          *value = config.*member ? textCharsetName(*(config.*member)) : "";
          return true;
        } else if constexpr (std::is_same_v<Member, std::string Link::*>) {
          *value = link.*member;
          return true;
        } else {
          return false;
        }
      },
      field);
}

TEST_F(ConfigDocs, TextDefaultsAreTheInitialValues) {
  for (const Keyword& k : configKeywords()) {
    std::string initial;
    if (!initialText(k.field, &initial)) continue;
    SCOPED_TRACE(k.name);
    const Section* section = keywordSection(k.name);
    std::string text;
    if (!section || !documentedDefault(*section, &text)) continue;
    EXPECT_EQ(text, initial) << "documented default at " << at(*section)
                             << " (\"Default: none\" stands for an empty value)";
  }
}

}  // namespace
}  // namespace corvane
