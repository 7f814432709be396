// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "corvane/files.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "corvane/file_replacement.h"
#include "corvane/file_status.h"
#include "test_platform.h"
#include "test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using movra_test::readFile;
using movra_test::writeFile;

// Gives every entry including hidden ones, so a temporary left behind by a copy shows up in
// comparisons with the result. Sorting makes it comparable with literal lists whatever order the
// system uses. A directory that cannot be read yields an empty list rather than an error, so an
// empty result alone does not prove that the directory exists.
std::vector<std::string> listDir(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes that differ from chunk to chunk, so that a lost or repeated chunk shows.
std::string patterned(size_t size) {
  std::string s(size, '\0');
  // The multiplier is odd, so the 256 bytes of each run all differ; the second term shifts the
  // sequence by one at each 4096-byte block. Byte 0 is 0, and byte 4096 is 1, because 4096 * 131
  // is a multiple of 256. The sequence starts over after 256 blocks, which is 1 MiB.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
  return s;
}

// Taken once per process, so a test can set it on a file and later compare for equality. Thirty
// days is far beyond the two seconds within which adaptcase distrusts a directory listing, so
// directories given this time have listings that may be reused.
const fs::file_time_type kOldTime =
    fs::file_time_type::clock::now() - std::chrono::hours(24 * 30) + std::chrono::nanoseconds(7);

TEST(CopyFileTest, CopiesBytesModeAndTimeReplacingTheDestination) {
  if (movra_test::onWindows()) GTEST_SKIP() << "Windows keeps no mode bits";
  movra_test::ScopedTempDir tmp;
  const std::string from = tmp.file("src/big.zip");
  const std::string to = tmp.file("dst/big.zip");
  const std::string content = patterned((5 << 20) / 2 + 3);  // several chunks and a partial one
  writeFile(from, content);
  writeFile(to, "old destination");
  // Mode 0640 is not what a new file usually gets, so finding it on the copy shows that it came
  // from the source. The umask applies to the copy: 022 leaves 0640 as it is, while 077 would make
  // it 0600 and fail the check below.
  fs::permissions(from, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Set after the content is written, since writing would move the modification time to the
  // present.
  fs::last_write_time(from, kOldTime);

  std::string err;
  ASSERT_EQ(copy_file(from, to, &err), 0) << err;
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings of about 2.5 MB on a
  // mismatch.
  EXPECT_TRUE(readFile(to) == content);
  EXPECT_TRUE(readFile(from) == content);
  EXPECT_EQ(fs::last_write_time(to), kOldTime);
  EXPECT_EQ(fs::status(to).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The temporary is made in this directory, so a single entry means that it was renamed and not
  // left beside the copy.
  EXPECT_EQ(listDir(tmp.file("dst")), std::vector<std::string>{"big.zip"});
}

TEST(CopyFileTest, EmptyFileAndBareNames) {
  movra_test::ScopedTempDir tmp;
  writeFile(tmp.file("empty"), "");
  // The working directory belongs to the whole process. It is put back before the remaining
  // checks, and the copy is checked with EXPECT_EQ, not ASSERT_EQ, so that a failure still reaches
  // the line that restores it.
  const fs::path old = fs::current_path();
  fs::current_path(tmp.path());
  EXPECT_EQ(copy_file("empty", "copy"), 0);  // no directory part: the temporary goes to "."
  fs::current_path(old);
  EXPECT_TRUE(fs::exists(tmp.file("copy")));
  EXPECT_EQ(fs::file_size(tmp.file("copy")), 0u);
  EXPECT_EQ(listDir(tmp.path()), (std::vector<std::string>{"copy", "empty"}));
}

TEST(CopyFileTest, FailureLeavesTheDestinationAlone) {
  // Failures of the source must name the source in the error text and failures of the destination
  // must name the destination; errPath holds which one is expected.
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* errPath;  // the path the error text names
  } cases[] = {
      {"missing source", "missing", "dest", "missing"},
      {"source is a directory", "dir", "dest", "dir"},
      {"source is a FIFO", "fifo", "dest", "fifo"},  // must not block
      {"empty source", "", "dest", ""},
      {"destination directory missing", "src", "nodir/dest", "nodir/dest"},
      {"destination is a directory", "src", "dir", "dir"},
      {"empty destination", "src", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    movra_test::ScopedTempDir tmp;
    writeFile(tmp.file("src"), "new");
    writeFile(tmp.file("dest"), "old");
    fs::create_directory(tmp.file("dir"));
    // The FIFO is attempted in every round, so it is one more bystander in the listing where it
    // can be made. Where it cannot, only the case that needs it is left out.
    if (!movra_test::makeFifo(tmp.file("fifo")) && std::string_view(c.from) == "fifo") continue;
    // Taken once all fixtures exist, so that any difference afterwards is the work of copy_file.
    const std::vector<std::string> before = listDir(tmp.path());
    // An empty name must reach copy_file as an empty string; passing it through tmp.file would
    // turn it into a path in the temporary directory.
    auto at = [&](const char* rel) { return *rel ? tmp.file(rel) : std::string(); };

    std::string err;
    EXPECT_EQ(copy_file(at(c.from), at(c.to), &err), -1);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. For an empty path the prefix is just ": ".
    EXPECT_EQ(err.rfind(at(c.errPath) + ": ", 0), 0u) << err;
    EXPECT_EQ(readFile(tmp.file("dest")), "old");
    EXPECT_EQ(listDir(tmp.path()), before);
    // When "dir" is the destination, a copy put inside the directory would be as wrong as one that
    // replaced it.
    EXPECT_TRUE(listDir(tmp.file("dir")).empty());
  }
}

TEST(CopyFileTest, DiskFullKeepsTheOldDestination) {
  movra_test::ScopedTempDir tmp;
  const std::string from = tmp.file("in/file.zip");
  const std::string to = tmp.file("area/file.zip");
  writeFile(from, patterned(3 << 20));
  writeFile(to, "old");

  // Only the copy runs under the 1 MiB limit; the 3 MiB source was written before it. The write
  // therefore breaks off part-way, after the temporary has been started, which is the point where
  // a partial file could be left.
  const int code = movra_test::runWithFileSizeLimit(1 << 20, [&] { return copy_file(from, to); });
  if (code == movra_test::kNoChildProcesses) GTEST_SKIP() << "no file size limit for a child";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(readFile(to), "old");
  EXPECT_EQ(listDir(tmp.file("area")), std::vector<std::string>{"file.zip"});
}

// Stands for a rename error that has nothing to do with file systems. It sets errno as rename(2)
// does, because move_file_using has to tell from errno whether to copy.
int renameFails(const char*, const char*) {
  errno = EACCES;
  return -1;
}

// EXDEV is the error rename(2) gives for paths on different file systems. Returning it always
// sends move_file_using down the copying path although both test directories lie under one
// temporary directory.
int renameAcrossDevices(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

TEST(MoveFileTest, RenamesReplacingTheDestination) {
  movra_test::ScopedTempDir tmp;
  writeFile(tmp.file("in/f"), "new");
  writeFile(tmp.file("area/f"), "old");
  ASSERT_EQ(move_file(tmp.file("in/f"), tmp.file("area/f")), 0);
  EXPECT_EQ(readFile(tmp.file("area/f")), "new");
  EXPECT_TRUE(listDir(tmp.file("in")).empty());

  // The first move took the source away, so the same call now fails in the rename. The error names
  // the source, and the file moved before must survive.
  std::string err;
  EXPECT_EQ(move_file(tmp.file("in/f"), tmp.file("area/f"), &err), -1);
  EXPECT_EQ(err, tmp.file("in/f") + ": No such file or directory");
  EXPECT_EQ(readFile(tmp.file("area/f")), "new");
}

TEST(MoveFileTest, OtherRenameErrorsDoNotCopy) {
  movra_test::ScopedTempDir tmp;
  writeFile(tmp.file("in/f"), "new");
  std::string err;
  EXPECT_EQ(move_file_using(&renameFails, tmp.file("in/f"), tmp.file("area/f"), &err), -1);
  // The text belongs to the EACCES of the rename step: that error must come back as it is instead
  // of starting a copy.
  EXPECT_EQ(err, tmp.file("in/f") + ": Permission denied");
  EXPECT_EQ(readFile(tmp.file("in/f")), "new");
  EXPECT_FALSE(fs::exists(tmp.file("area/f")));
}

TEST(MoveFileTest, AcrossFileSystemsCopiesThenRemovesTheSource) {
  if (movra_test::onWindows()) GTEST_SKIP() << "Windows keeps no mode bits";
  movra_test::ScopedTempDir tmp;
  const std::string content = patterned((3 << 20) + 17);
  writeFile(tmp.file("in/f"), content);
  writeFile(tmp.file("area/f"), "old");
  // A plain rename keeps the modification time by itself; on the copying path it has to be carried
  // over, which is checked below.
  fs::last_write_time(tmp.file("in/f"), kOldTime);

  std::string err;
  ASSERT_EQ(move_file_using(&renameAcrossDevices, tmp.file("in/f"), tmp.file("area/f"), &err), 0)
      << err;
  EXPECT_TRUE(readFile(tmp.file("area/f")) == content);
  EXPECT_EQ(fs::last_write_time(tmp.file("area/f")), kOldTime);
  EXPECT_TRUE(listDir(tmp.file("in")).empty());
  // One entry shows that the temporary of the copy was renamed over the old file.
  EXPECT_EQ(listDir(tmp.file("area")), std::vector<std::string>{"f"});
}

TEST(MoveFileTest, AcrossFileSystemsKeepsTheSourceWhenTheCopyFails) {
  // Without a destination the failed copy must leave the directory empty; with one it must leave
  // the old content. Both rounds must keep the source, since it may be removed only after a
  // complete copy.
  for (const bool destinationExists : {false, true}) {
    SCOPED_TRACE(destinationExists ? "over an old destination" : "no destination");
    movra_test::ScopedTempDir tmp;
    const std::string content = patterned(3 << 20);
    writeFile(tmp.file("in/f"), content);
    // Made explicitly because nothing is written into it in the first round, and the copy should
    // fail from the size limit and not from a missing directory.
    fs::create_directory(tmp.file("area"));
    if (destinationExists) writeFile(tmp.file("area/f"), "old");

    const int code = movra_test::runWithFileSizeLimit(1 << 20, [&] {
      return move_file_using(&renameAcrossDevices, tmp.file("in/f"), tmp.file("area/f"));
    });
    if (code == movra_test::kNoChildProcesses) GTEST_SKIP() << "no file size limit for a child";
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(readFile(tmp.file("in/f")) == content);
    if (destinationExists) {
      EXPECT_EQ(readFile(tmp.file("area/f")), "old");
      EXPECT_EQ(listDir(tmp.file("area")), std::vector<std::string>{"f"});
    } else {
      EXPECT_TRUE(listDir(tmp.file("area")).empty());
    }
  }
}

// 0xCBF43926 is the usual check value of this CRC for the text "123456789". The empty file has
// checksum 0, the same number a failure returns, so only the flag tells the two apart. The large
// case compares reading the file with a single zlib pass over the same bytes in memory.
TEST(FileCrc32Test, Checksums) {
  const std::string big = patterned((5 << 20) / 2 + 1);
  struct Case {
    const char* name;
    std::string content;
    uint32_t crc;
  } cases[] = {
      {"check value", "123456789", 0xCBF43926u},
      {"empty", "", 0u},
      {"across chunks", big,
       static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(big.data()), big.size()))},
  };
  movra_test::ScopedTempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(tmp.file("f"), c.content);
    bool ok = false;
    EXPECT_EQ(filecrc32(tmp.file("f"), &ok), c.crc);
    EXPECT_TRUE(ok);
  }
}

TEST(FileCrc32Test, UnreadableFiles) {
  movra_test::ScopedTempDir tmp;
  fs::create_directory(tmp.file("dir"));
  // This content has a checksum other than 0, so a file that was read despite its mode would show
  // in the result.
  writeFile(tmp.file("secret"), "123456789");
  fs::permissions(tmp.file("secret"), fs::perms::none);
  std::vector<std::string> paths = {tmp.file("missing"), tmp.file("dir"), ""};
  if (movra_test::makeFifo(tmp.file("fifo"))) paths.push_back(tmp.file("fifo"));
  // Added only where mode bits really keep the process out; a superuser, for one, reads the file
  // regardless.
  if (movra_test::permissionBitsApply()) paths.push_back(tmp.file("secret"));
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Starts as true, so that false afterwards proves the function wrote it.
    bool ok = true;
    std::string err;
    EXPECT_EQ(filecrc32(path, &ok, &err), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
  }
  // Both outputs are optional: the flag is null here and the error text is left at its default.
  EXPECT_EQ(filecrc32(tmp.file("missing"), nullptr), 0u);
}

// Creates names that differ only in letter case, such as "a.txt" and "A.txt". They are separate
// files only on a case-sensitive file system, which is why the tests using them skip Windows.
class AdaptCaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"In/File.TIC", "In/sub/Data.ZIP", "In/a.txt", "In/A.txt", "In/B.txt", "In/b.TXT"}) {
      writeFile(tmp_.file(name), name);
    }
  }
  // Spelled as it is on disk, so adaptcase leaves these leading components alone and only the part
  // a test appends can change.
  std::string root() const { return tmp_.path().string() + "/"; }

  movra_test::ScopedTempDir tmp_;
};

TEST_F(AdaptCaseTest, CorrectsEachComponent) {
  if (movra_test::onWindows())
    GTEST_SKIP() << "file names that differ in case only name one file here";
  // The path is changed in place even when the result is false: "in/missing.tic" becomes
  // "In/missing.tic", because the first component had a match and the second had none. With
  // "nodir/file.tic" the first appended component already fails, so nothing after it is touched.
  struct Case {
    const char* given;
    const char* adapted;
    bool exists;
  } cases[] = {
      {"in/file.tic", "In/File.TIC", true},
      {"IN/FILE.TIC", "In/File.TIC", true},
      {"In/File.TIC", "In/File.TIC", true},
      {"in/SUB/data.zip", "In/sub/Data.ZIP", true},
      {"in//sub/./data.zip", "In//sub/./Data.ZIP", true},
      {"in/", "In/", true},
      {"in/sub/../file.tic", "In/sub/../File.TIC", true},
      {"in/a.txt", "In/a.txt", true},  // exact spelling wins
      {"in/A.TXT", "In/A.txt", true},  // first in byte order: "A.txt" < "a.txt"
      {"in/b.txt", "In/B.txt", true},  // "B.txt" < "b.TXT"
      {"in/missing.tic", "In/missing.tic", false},
      {"nodir/file.tic", "nodir/file.tic", false},
      {"in/file.tic/x", "In/File.TIC/x", false},  // a file where a directory is expected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::string path = root() + c.given;
    EXPECT_EQ(adaptcase(path), c.exists);
    EXPECT_EQ(path, root() + c.adapted);
  }
}

TEST_F(AdaptCaseTest, RelativeAndEmptyPaths) {
  if (movra_test::onWindows())
    GTEST_SKIP() << "file names that differ in case only name one file here";
  std::string empty;
  EXPECT_FALSE(adaptcase(empty));
  EXPECT_EQ(empty, "");

  // Old directories, so that their listings are kept: "." must not stand for both.
  fs::last_write_time(tmp_.path(), kOldTime);
  // The first call lists "." as the parent, which holds only "In"; the second lists "." as "In"
  // itself. A listing remembered under the bare name "." would be found again in the second call,
  // and "file.tic" would have no match in it.
  fs::last_write_time(tmp_.file("In"), kOldTime);
  const fs::path old = fs::current_path();
  fs::current_path(tmp_.path());
  std::string fromRoot = "in/file.tic";
  const bool foundFromRoot = adaptcase(fromRoot);
  fs::current_path(tmp_.file("In"));
  std::string fromIn = "file.tic";
  const bool foundFromIn = adaptcase(fromIn);
  // Restored before the checks, which is why the two results are kept in variables.
  fs::current_path(old);
  EXPECT_TRUE(foundFromRoot);
  EXPECT_EQ(fromRoot, "In/File.TIC");
  EXPECT_TRUE(foundFromIn);
  EXPECT_EQ(fromIn, "File.TIC");
}

TEST_F(AdaptCaseTest, SeesFilesAddedAfterAListing) {
  if (movra_test::onWindows())
    GTEST_SKIP() << "file names that differ in case only name one file here";
  // A file added within the directory's timestamp resolution leaves its time unchanged: staged
  // here by putting a recent time back after the change.
  const auto recent = fs::file_time_type::clock::now() - std::chrono::seconds(1);
  // One second ago lies inside the two-second margin, so the listing taken by the next call must
  // not be relied on later, even if the time stays the same.
  fs::last_write_time(tmp_.file("In"), recent);
  std::string path = root() + "in/new.zip";
  EXPECT_FALSE(adaptcase(path));
  writeFile(tmp_.file("In/NEW.ZIP"), "");
  fs::last_write_time(tmp_.file("In"), recent);
  // Spelled anew, since the failed call has already turned "in" into "In".
  path = root() + "in/new.zip";
  EXPECT_TRUE(adaptcase(path));
  EXPECT_EQ(path, root() + "In/NEW.ZIP");

  // An old directory's listing is reused until the directory changes.
  fs::last_write_time(tmp_.file("In/sub"), kOldTime);
  path = root() + "in/sub/later.zip";
  EXPECT_FALSE(adaptcase(path));
  // Creating the file moves the directory's time from a month ago to the present. That difference
  // alone must make adaptcase list it again.
  writeFile(tmp_.file("In/sub/LATER.zip"), "");
  path = root() + "in/sub/later.zip";
  EXPECT_TRUE(adaptcase(path));
  EXPECT_EQ(path, root() + "In/sub/LATER.zip");
}

TEST(GetFilenameFromPathnameTest, Cases) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"/var/in/file.tic", "file.tic"},
      {"file.tic", "file.tic"},
      {"dir/", ""},
      {"/", ""},
      {"", ""},
      {"a//b", "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFilenameFromPathname(c.path), c.name) << c.path;
}

TEST(ChangeFileSuffixTest, Names) {
  movra_test::ScopedTempDir tmp;
  writeFile(tmp.file("x.tic"), "");
  fs::create_directory(tmp.file("d.tic"));
  const std::string d = tmp.path().string() + "/";
  // The path need not exist when nothing is renamed: "noext" is on no disk and still gets a name.
  // An empty result covers the refusals: a directory, no base name, an empty suffix, or one with a
  // separator.
  struct Case {
    std::string path;
    std::string suffix;
    std::string result;
  } cases[] = {
      {d + "x.tic", "bad", d + "x.bad"},
      {d + "x.tic", "b", d + "x.b"},
      {d + "noext", "bad", d + "noext.bad"},
      {d + "x.tar.gz", "bad", d + "x.tar.bad"},
      {d + "a.b/x", "bad", d + "a.b/x.bad"},  // a '.' of a directory is no extension
      {d + "x.", "bad", d + "x.bad"},
      {d + "x.tic", "tic", d + "x.tic"},  // already so named
      {d + "d.tic", "bad", ""},           // a directory
      {d, "bad", ""},                     // no base name
      {"", "bad", ""},
      {d + "x.tic", "", ""},
      {d + "x.tic", "../bad", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.suffix);
    EXPECT_EQ(changeFileSuffix(c.path, c.suffix, false), c.result);
  }
  // Asking for names must leave the directory as it was, with only the two fixtures in it.
  EXPECT_EQ(listDir(tmp.path()), (std::vector<std::string>{"d.tic", "x.tic"}));
}

TEST(ChangeFileSuffixTest, InPlaceTakesTheFirstFreeName) {
  // Builds a run of names ending in consecutive digits: the prefix "x.ba" with last '4' gives
  // "x.ba0" to "x.ba4".
  auto names = [](const char* prefix, char last) {
    std::vector<std::string> out;
    for (char c = '0'; c <= last; ++c) out.push_back(prefix + std::string(1, c));
    return out;
  };
  std::vector<std::string> ba09 = names("x.ba", '9');
  ba09.push_back("x.bad");
  std::vector<std::string> ba04 = names("x.ba", '4');
  ba04.push_back("x.bad");
  // Copied after "x.bad" was added, so it holds all eleven earlier candidates, and "x.b00" makes
  // the search go on to "x.b01".
  std::vector<std::string> b00 = ba09;
  b00.push_back("x.b00");
  // A taken "x.ba0" does not matter while "x.bad" is free, because digits are tried only once the
  // plain suffix is in use. With "x.bad" and "x.ba0" to "x.ba4" taken, the next is "x.ba5"; with
  // all ten digits gone, two characters are replaced, giving "x.b00".
  struct Case {
    std::vector<std::string> taken;
    const char* expected;
  } cases[] = {
      {{}, "x.bad"},   {{"x.ba0"}, "x.bad"}, {{"x.bad"}, "x.ba0"},
      {ba04, "x.ba5"}, {ba09, "x.b00"},      {b00, "x.b01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    movra_test::ScopedTempDir tmp;
    for (const std::string& name : c.taken) writeFile(tmp.file(name), name);
    writeFile(tmp.file("x.tic"), "the ticket");

    // Asked first without renaming: nothing changes on disk in between, so the renaming call must
    // arrive at the same name.
    EXPECT_EQ(changeFileSuffix(tmp.file("x.tic"), "bad", false), tmp.file(c.expected));
    EXPECT_EQ(changeFileSuffix(tmp.file("x.tic"), "bad", true), tmp.file(c.expected));
    EXPECT_EQ(readFile(tmp.file(c.expected)), "the ticket");
    EXPECT_FALSE(fs::exists(tmp.file("x.tic")));
    // Each occupied file holds its own name, so one that had been replaced by the ticket would
    // show here.
    for (const std::string& name : c.taken) EXPECT_EQ(readFile(tmp.file(name)), name);
  }
}

TEST(ChangeFileSuffixTest, InPlaceFailures) {
  movra_test::ScopedTempDir tmp;
  // Every name of a one-character suffix is taken.
  writeFile(tmp.file("x.tic"), "the ticket");
  writeFile(tmp.file("x.s"), "");
  // A suffix of one character has eleven candidates, itself and ten digits, and no further
  // character to replace. With all of them taken the rename must not happen.
  for (char c = '0'; c <= '9'; ++c) writeFile(tmp.file(std::string("x.") + c), "");
  EXPECT_EQ(changeFileSuffix(tmp.file("x.tic"), "s", true), "");
  EXPECT_EQ(readFile(tmp.file("x.tic")), "the ticket");

  // The new name is free here, but there is nothing to rename, so the failure comes from the
  // rename and must not create the target.
  EXPECT_EQ(changeFileSuffix(tmp.file("missing.tic"), "bad", true), "");
  EXPECT_FALSE(fs::exists(tmp.file("missing.bad")));
  fs::create_directory(tmp.file("dir.tic"));
  EXPECT_EQ(changeFileSuffix(tmp.file("dir.tic"), "bad", true), "");
  EXPECT_TRUE(fs::is_directory(tmp.file("dir.tic")));
}

TEST(MakeUniqueDosFileNameTest, FreshEightThreeNames) {
  movra_test::ScopedTempDir tmp;
  // The size arithmetic below relies on this path ending in a separator, so that what follows it
  // is the bare name.
  const std::string dir = tmp.file("");
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string path = makeUniqueDosFileName(dir, "tic");
    ASSERT_EQ(path.rfind(dir, 0), 0u);
    const std::string name = path.substr(dir.size());
    ASSERT_EQ(name.size(), 12u) << name;
    EXPECT_EQ(name.substr(8), ".tic");
    // The first character that is not a lowercase hex digit must be the dot at index 8, which
    // shows that all eight before it are.
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 8u) << name;
    EXPECT_FALSE(fs::exists(path));
    // The file is created so that the name is in use for the following rounds; the set then proves
    // that no name came twice.
    writeFile(path, "");
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 500u);

  const std::string bare = makeUniqueDosFileName(tmp.path().string(), "");
  EXPECT_EQ(bare.rfind(dir, 0), 0u) << bare;  // a separator is added
  EXPECT_EQ(bare.size(), dir.size() + 8);
  // Twelve characters are eight digits, the dot and "pkt", so no separator was put in front for an
  // empty directory.
  EXPECT_EQ(makeUniqueDosFileName("", "pkt").size(), 12u);
}

TEST(FileReplacementTest, PiecesOfAnySizeMakeTheNewContent) {
  movra_test::ScopedTempDir dir;
  const std::string path = dir.file("list.txt");
  writeFile(path, "old");
  // Windows keeps no mode bits: there the content alone is checked.
  const bool modes = !movra_test::onWindows();
  if (modes) {
    // Differs from the 0644 a new file would commonly get, so the check after the commit shows the
    // old file's mode was kept.
    ASSERT_EQ(0, chmod(path.c_str(), 0640));
  }
  FileReplacement replacement(path);
  // Order matters: open creates the temporary, write adds to it, and commit puts it in place of
  // the path. The old content stays readable up to the commit.
  ASSERT_EQ(0, replacement.open());
  // Small pieces gathered, one across the gathering buffer's end, one larger than it.
  const std::string pieces[] = {"head\n", std::string(70000, 'a'), std::string(200000, 'b'), "end"};
  std::string expected;
  for (const std::string& piece : pieces) {
    replacement.write(piece);
    expected += piece;
  }
  EXPECT_EQ("old", readFile(path));  // nobody sees the new content before the commit
  ASSERT_EQ(0, replacement.commit(false));
  EXPECT_EQ(expected, readFile(path));
  struct stat st {};
  ASSERT_EQ(0, stat(path.c_str(), &st));
  if (modes) {
    EXPECT_EQ(0640u, st.st_mode & 07777);
  }
  // Only the file itself remains; the temporary has become it.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

TEST(HiddenFileNameTest, TheFormOfOurTemporariesOnly) {
  movra_test::ScopedTempDir dir;
  FileReplacement replacement(dir.file("FILES.LST"));
  ASSERT_EQ(0, replacement.open());
  // Checks a name made by the class itself before the fixed examples, so that a change to how
  // temporaries are named without the same change in isHiddenFileName fails here.
  EXPECT_TRUE(isHiddenFileName(GetFilenameFromPathname(replacement.temporaryPath())));
  // The accepted form is a dot, some text, "-", digits, "-", digits and ".tmp" in lower case. In
  // ".files.bbs.edit-4242-0.tmp" the text is "files.bbs.edit" and the numbers are 4242 and 0. Each
  // rejected name breaks one part, such as an empty text or number, a letter among the digits, or
  // a missing number.
  const struct {
    const char* name;
    bool ours;
  } cases[] = {
      {".files.bbs.edit-4242-0.tmp", true},
      {".x-1-22.tmp", true},
      {"files.bbs.edit-4242-0.tmp", false},  // not hidden
      {".x-1-2.TMP", false},
      {".x-1-.tmp", false},
      {".x--2.tmp", false},
      {".x-12.tmp", false},
      {".-1-2.tmp", false},
      {".x-1a-2.tmp", false},
      {".tmp", false},
      {".profile", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ours, isHiddenFileName(c.name)) << c.name;
}

// A replacement's temporary is its owner's alone, whatever the file will hold (a configuration
// with passwords): the old file's mode comes at the commit, a new file gets the usual one.
TEST(FileReplacementTest, TheTemporaryIsReadableByItsOwnerAlone) {
  if (movra_test::onWindows()) GTEST_SKIP() << "Windows keeps no mode bits";
  movra_test::ScopedTempDir dir;
  // Fixed so that the expected mode of a new file does not depend on the caller's environment:
  // 0666 less 022 is 0644. The mask is the process's, so the old one is put back at the end.
  const mode_t mask = umask(022);
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed);
    const std::string path = dir.file(existed ? "movra.conf" : "areas.conf");
    if (existed) {
      writeFile(path, "address 2:5020/1\n");
      ASSERT_EQ(0, chmod(path.c_str(), 0640));
    }
    FileReplacement replacement(path);
    ASSERT_EQ(0, replacement.open());
    struct stat st {};
    // Looked at before anything is written, so the restriction must hold from the creation of the
    // file on.
    ASSERT_EQ(0, stat(replacement.temporaryPath().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    replacement.write("Link 2:5020/2\n");
    ASSERT_EQ(0, replacement.commit(true));
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The old file passes its 0640 on, while a new one gets the usual 0644. Neither may stay at
    // the temporary's 0600.
    EXPECT_EQ(existed ? 0640u : 0644u, st.st_mode & 07777);
  }
  umask(mask);
}

TEST(FileReplacementTest, WithoutACommitTheOldFileStays) {
  movra_test::ScopedTempDir dir;
  const std::string path = dir.file("list.txt");
  writeFile(path, "old");
  {
    // The inner scope ends the object's life without a commit; its destructor has to remove the
    // temporary, which the count of entries below confirms.
    FileReplacement replacement(path);
    ASSERT_EQ(0, replacement.open());
    replacement.write("new");
    EXPECT_FALSE(replacement.temporaryPath().empty());
    EXPECT_TRUE(fs::exists(replacement.temporaryPath()));
  }
  EXPECT_EQ("old", readFile(path));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
  FileReplacement nowhere(dir.file("no/such/dir/list.txt"));
  std::string err;
  EXPECT_EQ(-1, nowhere.open(&err));
  // A commit after a failed open must fail too and not report success for a file that was never
  // written.
  EXPECT_EQ(-1, nowhere.commit(false, &err));
  EXPECT_NE(std::string::npos, err.find(dir.file("no/such/dir/list.txt") + ": ")) << err;
}

TEST(ListDirectoryStatusTest, EveryEntryWithItsStatus) {
  if (!movra_test::symbolicLinksCanBeMade()) GTEST_SKIP() << "symbolic links cannot be made here";
  movra_test::ScopedTempDir dir;
  writeFile(dir.file("a.zip"), "12345");
  fs::create_directory(dir.file("sub"));
  // Its target does not exist, so following the link fails. The entry must still be listed, as
  // neither a regular file nor a directory, instead of being dropped or ending the listing.
  fs::create_symlink(dir.file("missing"), dir.file("dangling"));
  fs::create_symlink(dir.file("a.zip"), dir.file("link"));
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(listDirectoryStatus(dir.path().string(), &entries));
  // The listing comes in the system's order; sorting by name makes the indexes below fixed:
  // "a.zip", "dangling", "link", "sub".
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& x, const DirectoryEntry& y) { return x.name < y.name; });
  ASSERT_EQ(4u, entries.size());
  EXPECT_EQ("a.zip", entries[0].name);
  EXPECT_TRUE(entries[0].status.regular);
  EXPECT_EQ(5, entries[0].status.size);
  EXPECT_GT(entries[0].status.mtime, 0);
  EXPECT_EQ("dangling", entries[1].name);
  EXPECT_FALSE(entries[1].status.regular || entries[1].status.directory);
  EXPECT_EQ("link", entries[2].name);  // followed, as getFileStatus does
  EXPECT_TRUE(entries[2].status.regular);
  EXPECT_EQ("sub", entries[3].name);
  EXPECT_TRUE(entries[3].status.directory);
  // A directory that does not exist must give false, which sets it apart from an empty one.
  EXPECT_FALSE(listDirectoryStatus(dir.file("nowhere"), &entries));
}

}  // namespace
}  // namespace corvane
