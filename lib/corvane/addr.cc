#include "corvane/addr.h"

#include <charconv>

#include "corvane/strings.h"

namespace corvane {
namespace {

// Consumes a decimal number from the front of `text`.
bool takeNumber(std::string_view* text, uint32_t* value) {
  const char* begin = text->data();
  const char* end = begin + text->size();
  if (begin == end || *begin < '0' || *begin > '9') return false;
  auto [ptr, ec] = std::from_chars(begin, end, *value);
  if (ec != std::errc()) return false;
  text->remove_prefix(static_cast<size_t>(ptr - begin));
  return true;
}

bool takeChar(std::string_view* text, char c) {
  if (text->empty() || text->front() != c) return false;
  text->remove_prefix(1);
  return true;
}

bool isDomainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool string2addr(std::string_view text, Addr* addr) {
  Addr parsed;
  size_t hash = text.find('#');
  if (hash != std::string_view::npos) {
    parsed.domain = std::string(text.substr(0, hash));
    text.remove_prefix(hash + 1);
    if (!isDomainName(parsed.domain)) return false;
  }
  if (!takeNumber(&text, &parsed.zone) || !takeChar(&text, ':') ||
      !takeNumber(&text, &parsed.net) || !takeChar(&text, '/') ||
      !takeNumber(&text, &parsed.node)) {
    return false;
  }
  if (takeChar(&text, '.') && !takeNumber(&text, &parsed.point)) return false;
  if (takeChar(&text, '@')) {
    if (!parsed.domain.empty() || !isDomainName(text)) return false;
    parsed.domain = std::string(text);
    text = {};
  }
  if (!text.empty()) return false;
  *addr = std::move(parsed);
  return true;
}

std::string aka2str(const Addr& addr) {
  // Written out by hand: TIC files and logs print addresses by the thousand.
  std::string text;
  auto number = [&text](uint32_t value) {
    char digits[12];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  number(addr.zone);
  text += ':';
  number(addr.net);
  text += '/';
  number(addr.node);
  if (addr.point) {
    text += '.';
    number(addr.point);
  }
  if (!addr.domain.empty()) text += "@" + addr.domain;
  return text;
}

int addrComp(const Addr& a, const Addr& b) {
  if (!Addr4dEqual()(a, b)) return 1;
  if (!a.domain.empty() && !b.domain.empty() && !iequals(a.domain, b.domain)) return 1;
  return 0;
}

size_t Addr4dHash::operator()(const Addr& a) const {
  uint64_t key = (static_cast<uint64_t>(a.zone) << 48) ^ (static_cast<uint64_t>(a.net) << 32) ^
                 (static_cast<uint64_t>(a.node) << 16) ^ a.point;
  return std::hash<uint64_t>()(key);
}

}  // namespace corvane
