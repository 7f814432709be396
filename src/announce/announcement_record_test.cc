// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "announce/announcement_record.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace movra {
namespace {

using movra_test::writeFile;

// Checks that a record survives writing and reading, that its work records are looked for beside
// it, and that cut and damaged texts are told apart. Each test turns the record built here into
// text, writes it into a temporary directory and reads it with readAnnouncement. The sample fills
// the optional parts too, so each kind of line that announcementText can write occurs in it. The
// later tests search for literal pieces of that text, so a value changed here may have to be
// changed there.
AnnouncementRecord sample() {
  AnnouncementRecord r;
  r.pid = 4711;
  r.areaName = "ANNOUNCE";
  r.newArea = "NEW.AREA";
  // These directories differ from the temporary one on purpose: only the names may reach the text.
  r.covers = {"/node/busy.mvr.work/job-4711-0", "/node/busy.mvr.work/job-4711-1"};
  r.lists.push_back({{"/node/areas.txt", "Action ...\n", "Created  NEW.AREA 2:5020/2\n"}, -1});
  corvane::Message m;
  corvane::string2addr("2:5020/1.5", &m.origAddr);
  corvane::string2addr("2:5020/1", &m.destAddr);
  m.attributes = 256;
  m.netmail = 1;
  m.dateText = "03 Jan 27  00:00:00";
  m.toName = "Jane Sysop";
  m.fromName = "Movra 1.0.0";
  m.subject = "New Files";
  // Every byte a message may hold: kludges, CRs, line feeds, a NUL, a length-like line.
  m.text = std::string("\x01MSGID: 2:5020/1.5 1a2b3c4d\r\n>Area : A\r\0end\ntext 99\n", 48);
  r.messages.push_back(m);
  // A second message shows that reading goes on at the right byte after the first one's text, and
  // that both netmail values come back.
  m.netmail = 0;
  m.text = "second";
  r.messages.push_back(m);
  return r;
}

TEST(AnnouncementRecordTest, ReadsBackWhatWasWritten) {
  movra_test::ScopedTempDir dir;
  std::string path = dir.file("announce-4711-0");
  AnnouncementRecord written = sample();
  // The reader puts the record's own directory before each name, so the expected paths must lie in
  // `dir` for the comparison below to hold.
  written.covers = {dir.file("job-4711-0"), dir.file("job-4711-1")};
  writeFile(path, announcementText(written));
  for (bool covered : {false, true}) {
    // The line goes after the finished text, behind "end", just as it would be appended to a
    // record already on disk.
    if (covered) writeFile(path, announcementText(written) + kAnnouncementCovered);
    AnnouncementRecord read;
    std::string err;
    ASSERT_EQ(ReadAnnouncementResult::kAnnouncementRead, readAnnouncement(path, &read, &err))
        << err;
    EXPECT_EQ(covered, read.covered);
    // The path is not part of the text; it comes from the argument of readAnnouncement.
    EXPECT_EQ(path, read.path);
    EXPECT_EQ(4711, read.pid);
    EXPECT_EQ("ANNOUNCE", read.areaName);
    EXPECT_EQ("NEW.AREA", read.newArea);
    EXPECT_EQ(written.covers, read.covers);
    ASSERT_EQ(1u, read.lists.size());
    EXPECT_EQ(-1, read.lists[0].from);
    EXPECT_EQ(written.lists[0].entry.path, read.lists[0].entry.path);
    EXPECT_EQ(written.lists[0].entry.header, read.lists[0].entry.header);
    EXPECT_EQ(written.lists[0].entry.text, read.lists[0].entry.text);
    ASSERT_EQ(2u, read.messages.size());
    for (size_t i = 0; i < 2; ++i) {
      const corvane::Message &a = written.messages[i], &b = read.messages[i];
      // Addresses are compared as text, the form in which the record holds them.
      EXPECT_EQ(corvane::aka2str(a.origAddr), corvane::aka2str(b.origAddr));
      EXPECT_EQ(corvane::aka2str(a.destAddr), corvane::aka2str(b.destAddr));
      EXPECT_EQ(a.attributes, b.attributes);
      EXPECT_EQ(a.netmail, b.netmail);
      EXPECT_EQ(a.dateText, b.dateText);
      EXPECT_EQ(a.toName, b.toName);
      EXPECT_EQ(a.fromName, b.fromName);
      EXPECT_EQ(a.subject, b.subject);
      EXPECT_EQ(a.text, b.text);
      // Compared with the size of the written text because sample() never sets textLength; the
      // reader has to work it out.
      EXPECT_EQ(static_cast<int>(a.text.size()), b.textLength);
    }
  }
}

// The work records a record covers are the ones beside it, also when it was written in another
// directory and moved here with them (into stateDir, from beside the busy directory).
TEST(AnnouncementRecordTest, CoveredWorkRecordsAreTheOnesBesideIt) {
  movra_test::ScopedTempDir dir;
  std::string path = dir.file("announce-4711-0");
  const std::string text = announcementText(sample());
  // The leading line feed ties the match to the start of a line. Finding this piece also proves
  // that announcementText dropped the directories given in sample().
  const std::string names = "\nW job-4711-0\nW job-4711-1\n";
  const size_t at = text.find(names);
  ASSERT_NE(std::string::npos, at);
  for (const std::string& lines :
       {names,
        std::string("\nW /node/busy.mvr.work/job-4711-0\nW /node/busy.mvr.work/job-4711-1\n")}) {
    SCOPED_TRACE(lines);
    // The replacement is made in a copy, so the second round starts from the unchanged text and
    // `at` still fits.
    writeFile(path, std::string(text).replace(at, names.size(), lines));
    AnnouncementRecord read;
    std::string err;
    ASSERT_EQ(ReadAnnouncementResult::kAnnouncementRead, readAnnouncement(path, &read, &err))
        << err;
    // Both forms must give the same paths: the directory written in the second one is ignored.
    EXPECT_EQ((std::vector<std::string>{dir.file("job-4711-0"), dir.file("job-4711-1")}),
              read.covers);
  }
}

// A record cut short at any byte was cut while it was written, before anything was posted from
// it; a record with a damaged line is no record to act on.
TEST(AnnouncementRecordTest, CutShortOrDamaged) {
  movra_test::ScopedTempDir dir;
  std::string path = dir.file("announce-4711-0");
  const std::string text = announcementText(sample());
  // The sizes run from the empty file to the text without its last byte. In that longest piece
  // "end" is there but its line feed is not, and the record must still count as not whole.
  for (size_t size = 0; size < text.size(); ++size) {
    writeFile(path, text.substr(0, size));
    AnnouncementRecord read;
    std::string err;
    // An assertion that stops the test, so that one fault does not report a failure for every
    // further size.
    ASSERT_EQ(ReadAnnouncementResult::kAnnouncementNotWhole, readAnnouncement(path, &read, &err))
        << "cut at " << size;
  }
  // Each row spoils one spot and leaves the rest in place, so reading must fail before the text
  // runs out. With "subject 8" the cursor takes "New File" and finds "s" where the line feed
  // belongs.
  struct Damage {
    const char* name;
    std::string from, to;
  } damages[] = {
      {"another kind of file", "movra announcement 1", "movra work 1"},
      {"an unknown line", "area ANNOUNCE", "arena ANNOUNCE"},
      {"a value of another key", "subject 9\n", "subjekt 9\n"},
      {"a length that is no number", "subject 9\n", "subject nine\n"},
      {"a value longer than said", "subject 9\nNew Files\n", "subject 8\nNew Files\n"},
      {"a bad address", "2:5020/1.5 2:5020/1", "2:5020/x 2:5020/1"},
      {"a work record that is no name", "W job-4711-0\n", "W /node/busy.mvr.work/..\n"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::string damaged = text;
    size_t at = damaged.find(d.from);
    // A row whose `from` no longer occurs in the sample stops here; replace() would throw on npos.
    ASSERT_NE(std::string::npos, at);
    damaged.replace(at, d.from.size(), d.to);
    writeFile(path, damaged);
    AnnouncementRecord read;
    std::string err;
    EXPECT_EQ(ReadAnnouncementResult::kAnnouncementUnreadable, readAnnouncement(path, &read, &err));
    EXPECT_EQ(path + ": not an announcement record", err);
  }
}

}  // namespace
}  // namespace movra
