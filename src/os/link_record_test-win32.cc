// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "os/link_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace movra {
namespace {

using movra_test::ScopedTempDir;

// Checks the link record steps without calling BackupWrite. The opening is tried on real files in
// a temporary directory, against handles opened by openAs in the part of a mailer. The writing
// goes to a recorder that keeps the bytes of each call and can fail a chosen one, so that both the
// layout and the order of calls can be compared.
HANDLE openAs(const std::string& path, DWORD access) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// What a mailer does with a file it sends must still work while the link record is written,
// and a read-only file (a file base is often kept so) can be linked.
TEST(LinkRecordTest, OpensBesideAMailerAndOnReadOnlyFiles) {
  ScopedTempDir dir;
  const std::string path = dir.file("NODELIST.Z12");
  movra_test::writeFile(path, "nodelist");
  HANDLE link = openForLinkRecord(path);
  ASSERT_NE(INVALID_HANDLE_VALUE, link) << GetLastError();
  // Each access succeeds only if the link handle shares it; DELETE stands for a mailer that
  // removes or renames the file after sending.
  for (DWORD access : {DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}, DWORD{DELETE}}) {
    HANDLE mailer = openAs(path, access);
    EXPECT_NE(INVALID_HANDLE_VALUE, mailer) << "access " << std::hex << access;
    if (mailer != INVALID_HANDLE_VALUE) CloseHandle(mailer);
  }
  CloseHandle(link);

  // Now the other way round: the mailer has the file open first, and the file turns read-only
  // before the link handle is asked for.
  HANDLE mailer = openAs(path, GENERIC_READ);
  ASSERT_NE(INVALID_HANDLE_VALUE, mailer);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  link = openForLinkRecord(path);
  EXPECT_NE(INVALID_HANDLE_VALUE, link) << GetLastError();
  if (link != INVALID_HANDLE_VALUE) CloseHandle(link);
  CloseHandle(mailer);
  // Windows does not delete a read-only file, so the attribute is cleared before the directory is
  // cleaned up.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_EQ(INVALID_HANDLE_VALUE, openForLinkRecord(dir.file("missing.zip")));
}

struct Call {
  std::string bytes;
  bool abort;
};

// Records the calls, failing the one numbered `failAt` (from 0).
BackupWriter recorder(std::vector<Call>* calls, size_t failAt = SIZE_MAX) {
  // The bytes are copied, since the header is a local variable of writeLinkRecord and is gone when
  // the test looks at it.
  return [calls, failAt](const void* data, DWORD size, bool abort) {
    calls->push_back({std::string(static_cast<const char*>(data), size), abort});
    // The call just stored has the index size() - 1; the default SIZE_MAX matches no call, so all
    // succeed.
    return calls->size() - 1 != failAt;
  };
}

// Copies the value out because the bytes of a string need not be aligned for a uint32_t.
uint32_t u32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

TEST(LinkRecordTest, WritesTheHeaderTheNameAndEndsTheContext) {
  const std::vector<wchar_t> name = linkRecordName("C:\\node\\boxes\\NODELIST.Z12");
  const std::wstring expected = L"C:\\node\\boxes\\NODELIST.Z12";
  ASSERT_EQ(expected.size() + 1, name.size());
  EXPECT_EQ(expected, std::wstring(name.data()));
  EXPECT_EQ(L'\0', name.back());

  std::vector<Call> calls;
  EXPECT_TRUE(writeLinkRecord(name, recorder(&calls)));
  ASSERT_EQ(3u, calls.size());
  // The 20 bytes of WIN32_STREAM_ID before its name, little-endian.
  const std::string& header = calls[0].bytes;
  ASSERT_EQ(20u, header.size());
  EXPECT_EQ(uint32_t{BACKUP_LINK}, u32At(header, 0));
  // The literal pins the number stored in the record, independently of the header's constant.
  EXPECT_EQ(5u, u32At(header, 0));
  EXPECT_EQ(0u, u32At(header, 4));
  // The size is in bytes and includes the null: 26 characters and the null make 27 * 2 = 54. It is
  // a 64-bit field, so the next four bytes are its upper half.
  EXPECT_EQ((expected.size() + 1) * 2, u32At(header, 8));
  EXPECT_EQ(0u, u32At(header, 12));
  EXPECT_EQ(0u, u32At(header, 16));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data()), name.size() * 2),
            calls[1].bytes);
  EXPECT_FALSE(calls[0].abort || calls[1].abort);
  EXPECT_EQ("", calls[2].bytes);
  EXPECT_TRUE(calls[2].abort);
}

TEST(LinkRecordTest, AFailedWriteStillEndsTheContext) {
  const std::vector<wchar_t> name = linkRecordName("C:\\box\\F.ZIP");
  for (size_t failAt : {0, 1}) {
    std::vector<Call> calls;
    EXPECT_FALSE(writeLinkRecord(name, recorder(&calls, failAt))) << failAt;
    // A failed header gives two calls, header and abort; a failed name gives three.
    ASSERT_EQ(failAt + 2, calls.size()) << "the name follows a header that was written only";
    EXPECT_TRUE(calls.back().abort);
  }
}

}  // namespace
}  // namespace movra
