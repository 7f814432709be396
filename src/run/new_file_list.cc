// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "run/new_file_list.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "corvane/file_descriptor.h"
#include "corvane/paths.h"
#include "msgbase/file_io.h"

namespace movra {

namespace {

// Holds records in memory until their estimated size passes a bound, then appends them to a
// temporary file as little-endian numbers and length-prefixed text. spill writes the fields and
// takeAll reads them in the same fixed order, so a change to one needs the same change to the
// other. Spilled records are older than held ones, so takeAll reads the file first and adds held_
// after it. Once a spill has failed, records stay in memory until clear.
constexpr uint32_t kNoAddress = 0xffffffff;

// Lowest byte first: 0x0102 in 4 bytes is written as 02 01 00 00.
void putNumber(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void putText(std::string& out, const std::string& text) {
  putNumber(out, text.size(), 4);
  out += text;
}

// Reads the fields of records, little-endian, each checked against the bytes left of the
// `length` written whole.
class RecordReader {
 public:
  RecordReader(std::FILE* file, uint64_t length) : file_(file), left_(length) {}
  bool atEnd() const { return left_ == 0; }
  bool number(uint64_t* value, int bytes) {
    unsigned char buf[8];
    if (!read(buf, static_cast<size_t>(bytes))) return false;
    *value = 0;
    // Starts from the highest byte, the last one stored: 02 01 00 00 takes the value through 0, 0
    // and 1 to 0x0102.
    for (int i = bytes - 1; i >= 0; --i) *value = (*value << 8) | buf[i];
    return true;
  }
  bool number(uint32_t* value) {
    uint64_t wide = 0;
    if (!number(&wide, 4)) return false;
    *value = static_cast<uint32_t>(wide);
    return true;
  }
  bool text(std::string* out) {
    uint64_t size = 0;
    // The length is compared with left_ before the resize, so a damaged one cannot ask for more
    // memory than the records in the file take up.
    if (!number(&size, 4) || size > left_) return false;
    out->resize(size);
    return read(out->data(), size);
  }

 private:
  bool read(void* buf, size_t size) {
    if (size > left_ || std::fread(buf, 1, size, file_) != size) return false;
    left_ -= size;
    return true;
  }

  std::FILE* file_;
  uint64_t left_;
};

// Counts capacity rather than length, as that is what the strings keep allocated.
size_t heldSize(const NewFile& f) {
  size_t bytes = sizeof f + f.areaName.capacity() + f.areaDescription.capacity() +
                 f.fileName.capacity() + f.descLines.capacity() * sizeof(std::string);
  for (const std::string& line : f.descLines) bytes += line.capacity();
  return bytes;
}

}  // namespace

// The temporary file: made in the system's directory for temporary files and removed at once
// where the system allows that while it is open (so that nothing is left after a crash), else
// when the list goes.
struct NewFileList::SpillFile {
  std::FILE* file = nullptr;
  std::string path;     // while it still has to be removed
  uint64_t length = 0;  // of the records written whole
  ~SpillFile() {
    // Closed before the removal, since some systems refuse to remove an open file.
    if (file) std::fclose(file);
    if (!path.empty()) msgbase::removeFile(path);
  }
  bool open(std::string* err) {
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    if (ec) {
      *err = "no directory for temporary files: " + ec.message();
      return false;
    }
    corvane::addTrailingSeparator(dir);
    corvane::FileDescriptor made(corvane::createHiddenFile(dir, "movra-newfiles", &path));
    if (made.get() < 0) {
      *err = path + ": " + std::generic_category().message(errno);
      path.clear();
      return false;
    }
    made.reset();
    file = std::fopen(path.c_str(), "w+b");
    if (!file) {
      *err = path + ": " + std::generic_category().message(errno);
      // path stays set here, so the destructor removes the file made above.
      return false;
    }
    if (msgbase::removeFile(path)) path.clear();
    return true;
  }
};

NewFileList::NewFileList(const std::deque<corvane::Addr>& addresses, size_t bound)
    : addresses_(&addresses), bound_(bound) {}
// Defaulted here and not in the header, because unique_ptr needs the complete SpillFile to delete
// it.
NewFileList::NewFileList(NewFileList&&) = default;
NewFileList& NewFileList::operator=(NewFileList&&) = default;
NewFileList::~NewFileList() = default;

bool NewFileList::add(NewFile file, std::string* err) {
  heldBytes_ += heldSize(file);
  held_.push_back(std::move(file));
  ++count_;
  // The record is already in held_, so it is kept even when this call returns false.
  if (heldBytes_ <= bound_ || spillFailed_) return true;
  if (spill(err)) return true;
  spillFailed_ = true;
  return false;
}

bool NewFileList::spill(std::string* err) {
  if (!spilled_) {
    // Kept in a local until open succeeds, so that a spilled_ that is set has an open stream.
    auto made = std::make_unique<SpillFile>();
    if (!made->open(err)) return false;
    spilled_ = std::move(made);
  }
  std::string out;
  for (const NewFile& f : held_) {
    uint32_t address = kNoAddress;
    for (size_t i = 0; i < addresses_->size(); ++i) {
      // Compares pointers, not address values. A null or foreign pointer matches nothing, is
      // written as kNoAddress and comes back as null.
      if (&(*addresses_)[i] == f.ourAddress) address = static_cast<uint32_t>(i);
    }
    putNumber(out, address, 4);
    for (uint32_t part : f.origin) putNumber(out, part, 4);
    for (uint32_t part : f.uploader) putNumber(out, part, 4);
    putNumber(out, f.date, 4);
    putText(out, f.areaName);
    putText(out, f.areaDescription);
    putText(out, f.fileName);
    putNumber(out, f.descLines.size(), 4);
    for (const std::string& line : f.descLines) putText(out, line);
    putNumber(out, f.size, 8);
    putText(out, f.workRecord);
  }
  // Flushed so that a write error shows here, while the records are still in held_.
  if (std::fwrite(out.data(), 1, out.size(), spilled_->file) != out.size() ||
      std::fflush(spilled_->file) != 0) {
    *err =
        "cannot write the temporary file of new files: " + std::generic_category().message(errno);
    return false;  // the records written before stay readable; these are held
  }
  // Grows only after a complete write, so takeAll stops short of whatever a failed write left at
  // the end of the file.
  spilled_->length += out.size();
  held_.clear();
  // clear alone would keep the vector's buffer allocated.
  held_.shrink_to_fit();
  heldBytes_ = 0;
  return true;
}

bool NewFileList::takeAll(std::vector<NewFile>* files, std::string* err) {
  files->clear();
  bool whole = true;
  if (spilled_) {
    std::FILE* file = spilled_->file;
    // Besides going to the start, this is the repositioning a stdio stream needs between writing
    // and reading.
    std::rewind(file);
    RecordReader in(file, spilled_->length);
    while (!in.atEnd()) {
      NewFile f;
      uint32_t address = kNoAddress, lines = 0;
      bool ok = in.number(&address);
      for (uint32_t& part : f.origin) ok = ok && in.number(&part);
      for (uint32_t& part : f.uploader) ok = ok && in.number(&part);
      ok = ok && in.number(&f.date);
      ok = ok && in.text(&f.areaName) && in.text(&f.areaDescription) && in.text(&f.fileName) &&
           in.number(&lines);
      // Lines are added one at a time and the loop ends at the first failed read, so a damaged
      // count reserves nothing in advance.
      for (uint32_t i = 0; ok && i < lines; ++i) {
        f.descLines.emplace_back();
        ok = in.text(&f.descLines.back());
      }
      ok = ok && in.number(&f.size, 8) && in.text(&f.workRecord);
      if (!ok) {
        *err = "the temporary file of new files cannot be read back whole";
        whole = false;
        break;
      }
      if (address < addresses_->size()) f.ourAddress = &(*addresses_)[address];
      files->push_back(std::move(f));
    }
  }
  for (NewFile& f : held_) files->push_back(std::move(f));
  // Runs after a failed read too: the temporary file goes either way, and the held records have
  // been handed over by then.
  clear();
  return whole;
}

void NewFileList::clear() {
  held_.clear();
  heldBytes_ = 0;
  count_ = 0;
  // Closes the file and removes it if its path is still set; the next spill opens a new one.
  spilled_.reset();
  spillFailed_ = false;
}

}  // namespace movra
