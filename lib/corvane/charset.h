// Character-set recoding with two byte tables: inbound (transport to internal charset) and
// outbound (internal to transport). A table file maps single bytes:
//
//   # comment
//   0x80 0xC0        from-byte to-byte, each decimal or 0x-hex; one pair per line
//
// Bytes that no line names stay as they are.
#ifndef CORVANE_CHARSET_H_
#define CORVANE_CHARSET_H_

#include <array>
#include <cstdint>
#include <string>

namespace corvane {

struct CharsetTable {
  std::array<uint8_t, 256> map;
};

extern CharsetTable intab;   // transport -> internal
extern CharsetTable outtab;  // internal -> transport

// Both tables become the identity.
void initCharsets();
// Loads `fileName` into `table`; 0 on success, 1 with `err` ("file:line: ...") otherwise, in
// which case the table is unchanged.
int getctab(CharsetTable& table, const std::string& fileName, std::string* err);
void recodeToInternalCharset(std::string& text);
void recodeToTransportCharset(std::string& text);
void doneCharsets();

}  // namespace corvane

#endif  // CORVANE_CHARSET_H_
