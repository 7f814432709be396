// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
#include "msgbase/temporaries.h"

#include <atomic>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_set>

#include "msgbase/process.h"

namespace msgbase {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEnd = ".tmp";

// The decimal number that ends `text` after its last '-'; false when there is none.
bool takeNumber(std::string_view* text, unsigned long* number) {
  const size_t dash = text->find_last_of('-');
  if (dash == std::string_view::npos || dash + 1 == text->size()) return false;
  const char* first = text->data() + dash + 1;
  const char* last = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(first, last, *number);
  if (ec != std::errc() || ptr != last || *first == '+') return false;
  *text = text->substr(0, dash);
  return true;
}

}  // namespace

std::string temporaryName(const std::string& dir, std::string_view stem) {
  removeDeadTemporaries(dir);
  // Process-wide: the names must differ for everything the process writes, in every thread.
  static std::atomic<unsigned long> counter{0};
  return dir + "." + std::string(stem) + "-" + std::to_string(currentProcessId()) + "-" +
         std::to_string(counter.fetch_add(1)) + std::string(kEnd);
}

bool isTemporaryName(std::string_view name, unsigned long* owner) {
  if (name.size() < 1 + kEnd.size() || name.front() != '.' || !name.ends_with(kEnd)) return false;
  name.remove_suffix(kEnd.size());
  unsigned long counter = 0, pid = 0;
  if (!takeNumber(&name, &counter) || !takeNumber(&name, &pid) || name.size() < 2) return false;
  if (owner != nullptr) *owner = pid;
  return true;
}

void removeDeadTemporaries(const std::string& dir) {
  // Process-wide, like the names: each directory is looked at once, whoever writes there.
  static std::mutex mutex;
  static std::unordered_set<std::string> looked;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!looked.insert(dir).second) return;
  }
  std::error_code ec;
  const fs::path where = dir.empty() ? fs::path(".") : fs::path(dir);
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    unsigned long owner = 0;
    if (!isTemporaryName(it->path().filename().string(), &owner)) continue;
    if (owner == currentProcessId() || !processEnded(owner)) continue;
    std::error_code removeError;
    fs::remove_all(it->path(), removeError);  // best effort: the next process tries again
  }
}

}  // namespace msgbase
