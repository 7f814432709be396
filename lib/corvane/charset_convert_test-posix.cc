// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// The tables checked against the C library's iconv, a converter that did not come from them.
#include <gtest/gtest.h>
#include <iconv.h>

#include "corvane/charset_convert.h"

namespace corvane {
namespace {

// The upper half of `charset` as iconv converts it to UTF-8; empty when iconv lacks it.
std::string upperHalfByIconv(const char* charset) {
  iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in;
  for (int b = 0x80; b < 0x100; ++b) in += static_cast<char>(b);
  std::string out(in.size() * 4, '\0');
  char* from = in.data();
  char* to = out.data();
  size_t fromLeft = in.size(), toLeft = out.size();
  const size_t done = iconv(cd, &from, &fromLeft, &to, &toLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return "";
  out.resize(out.size() - toLeft);
  return out;
}

TEST(CharsetConvert, UpperHalvesAgreeWithIconv) {
  const struct {
    TextCharset charset;
    const char* iconvName;
  } cases[] = {{TextCharset::kCp437, "CP437"},
               {TextCharset::kCp866, "CP866"},
               {TextCharset::kLatin1, "ISO-8859-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iconvName);
    const std::string expected = upperHalfByIconv(c.iconvName);
    if (expected.empty()) GTEST_SKIP() << "iconv has no " << c.iconvName;
    std::string upperHalf;
    for (int b = 0x80; b < 0x100; ++b) upperHalf += static_cast<char>(b);
    std::string ours;
    appendUtf8(ours, upperHalf, c.charset);
    EXPECT_EQ(expected, ours);
  }
}

}  // namespace
}  // namespace corvane
