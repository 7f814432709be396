// SPDX-License-Identifier: LGPL-2.1-or-later
// SPDX-FileCopyrightText: the movra developers
// MSGID serials: a serial must not repeat for our addresses for years (FTS-0009), across runs
// and across processes that write messages at the same time.
#ifndef CORVANE_MSGID_SERIAL_H_
#define CORVANE_MSGID_SERIAL_H_

#include <cstdint>
#include <string>

namespace corvane {

// Names the file that keeps the last serial given, shared by every run and process that names
// it; each serial is taken under a lock on the file. Empty: serials come from the clock and this
// process alone. The file's name, the last serial and those reserved are the process's, kept
// without a lock: these functions are not thread-safe.
void setMsgIdSerialFile(const std::string& path);

// The next serial: later than the last one kept in the file (and than the last one of this
// process), and at least the clock's value (sixteenths of seconds since 2000, modulo 2^32), so
// that serials stay fresh when the file is lost.
uint32_t nextMsgIdSerial();

// Takes the next `count` serials from the file under one lock, for a caller about to write
// that many messages; nextMsgIdSerial hands them out before it goes to the file again. Those
// left unused are never given, which is harmless: serials only have to be new.
void reserveMsgIdSerials(uint32_t count);

}  // namespace corvane

#endif  // CORVANE_MSGID_SERIAL_H_
