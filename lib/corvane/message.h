// A netmail or echomail message in memory.
#ifndef CORVANE_MESSAGE_H_
#define CORVANE_MESSAGE_H_

#include <string>

#include "corvane/addr.h"

namespace corvane {

struct Message {
  Addr destAddr;
  Addr origAddr;
  int attributes = 0;
  std::string dateText;  // FTS-0001 date text, at most 19 characters and the terminator
  uint8_t netmail = 0;   // 1 for netmail
  uint8_t recoded = 0;   // the text is already in the transport charset
  int textLength = 0;
  std::string toName;
  std::string fromName;
  std::string subject;
  std::string text;
};

}  // namespace corvane

#endif  // CORVANE_MESSAGE_H_
