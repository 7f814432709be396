// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
#include "intake/received_file.h"

#include <errno.h>

#include <system_error>

#include "corvane/files.h"
#include "corvane/passing_error.h"

namespace movra {

// Holds one file open so that its size and CRC come from the same descriptor; each failure leaves
// its text and whether it may pass for the caller.
bool ReceivedFile::open(const std::string& path) {
  close();
  // checkContent passes path() itself back in, which works because close() keeps path_.
  path_ = path;
  error_.clear();
  size_ = 0;
  corvane::FileMetadata meta;
  const int fd = corvane::openRegularEntry(path, &meta);
  if (fd < 0) {
    missing_ = errno == ENOENT;
    mayPass_ = corvane::isPassingError(errno);
    error_ = path + ": " + corvane::regularEntryError(errno);
    return false;
  }
  fd_.emplace(fd);
  missing_ = mayPass_ = false;
  size_ = static_cast<uint64_t>(meta.size);
  return true;
}

bool ReceivedFile::checksum(uint32_t* crc, uint64_t* length) {
  if (isOpen() && corvane::descriptorCrc32(fd_->get(), crc, length)) return true;
  // Without an open descriptor no read has set errno, so EBADF supplies the error.
  const int errnum = isOpen() ? errno : EBADF;
  error_ = path_ + ": " + std::generic_category().message(errnum);
  mayPass_ = corvane::isPassingError(errnum);
  return false;
}

}  // namespace movra
