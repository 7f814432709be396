// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// A received file opened once for the checks of its TIC file: what it is, its size and its CRC
// come from the one descriptor instead of a lookup by name for each.
#ifndef MOVRA_INTAKE_RECEIVED_FILE_H_
#define MOVRA_INTAKE_RECEIVED_FILE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "corvane/file_descriptor.h"

namespace movra {

class ReceivedFile {
 public:
  // Opens the entry `path` itself, never a file a symbolic link leads to, and only a regular
  // file. False when it cannot: missing() tells a file that is not there from one that is
  // refused or unreadable, error() says why.
  bool open(const std::string& path);
  bool isOpen() const { return fd_.has_value(); }
  bool missing() const { return missing_; }
  // The last open or checksum failed in a way that may pass (corvane::isPassingError).
  bool mayPass() const { return mayPass_; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  uint64_t size() const { return size_; }  // when it was opened

  // The CRC-32 of the file and the number of bytes it was taken over; false (with error())
  // when the file cannot be read.
  bool checksum(uint32_t* crc, uint64_t* length);

  // Closes the descriptor, so that the file can be renamed on every system.
  void close() { fd_.reset(); }

 private:
  std::optional<corvane::FileDescriptor> fd_;  // set while open
  std::string path_;
  std::string error_;
  uint64_t size_ = 0;
  bool missing_ = false;
  bool mayPass_ = false;
};

}  // namespace movra

#endif  // MOVRA_INTAKE_RECEIVED_FILE_H_
