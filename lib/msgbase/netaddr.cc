#include "msgbase/netaddr.h"

#include <charconv>
#include <cstdio>

namespace msgbase {
namespace {

bool takeNumber(std::string_view* text, uint16_t* value) {
  const char* begin = text->data();
  const char* end = begin + text->size();
  unsigned long parsed = 0;
  auto [ptr, ec] = std::from_chars(begin, end, parsed);
  if (ec != std::errc() || ptr == begin || parsed > 0xffff) return false;
  *value = static_cast<uint16_t>(parsed);
  text->remove_prefix(static_cast<size_t>(ptr - begin));
  return true;
}

bool takeChar(std::string_view* text, char c) {
  if (text->empty() || text->front() != c) return false;
  text->remove_prefix(1);
  return true;
}

}  // namespace

std::optional<NetAddr> parseNetAddr(std::string_view text) {
  NetAddr a;
  if (!takeNumber(&text, &a.zone) || !takeChar(&text, ':') || !takeNumber(&text, &a.net) ||
      !takeChar(&text, '/') || !takeNumber(&text, &a.node)) {
    return std::nullopt;
  }
  if (takeChar(&text, '.') && !takeNumber(&text, &a.point)) return std::nullopt;
  if (!text.empty() && text.front() != '@') return std::nullopt;
  return a;
}

std::string formatNetAddr3d(const NetAddr& a) {
  char text[24];
  std::snprintf(text, sizeof text, "%u:%u/%u", a.zone, a.net, a.node);
  return text;
}

std::string formatNetAddr(const NetAddr& a) {
  char text[32];
  std::snprintf(text, sizeof text, a.point ? "%u:%u/%u.%u" : "%u:%u/%u", a.zone, a.net, a.node,
                a.point);
  return text;
}

}  // namespace msgbase
