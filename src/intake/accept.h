// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// The verdict on one received TIC file.
#ifndef MOVRA_INTAKE_ACCEPT_H_
#define MOVRA_INTAKE_ACCEPT_H_

#include <string>

#include "deliver/place.h"
#include "intake/toss_state.h"
#include "tic/tic.h"

namespace movra {

class InboundNames;
class ReceivedFile;
class TossBatch;
struct PendingFile;

// Where a TIC file was found.
enum class InboundMode {
  kLocal = 0,
  kProtected = 1,
  kUnprotected = 2,
};

// Why the file a TIC names cannot be taken, or empty. The name is a plain name of the inbound
// directory `dir`, where the file must lie as itself: a path, a drive or a symbolic link could
// reach any file of the system, for our areas as for the outbound a foreign TIC goes on to.
// The file, when it is there, is opened into `received` (when given) for the checks that follow.
std::string unusableFile(const TicRecord& tic, const std::string& dir,
                         ReceivedFile* received = nullptr);

// Reads and checks the TIC file at `ticPath`, whose directory `inbound` lists. A TicResult
// (deliver/place.h): an accepted file gets its work record and joins `batch` (TicResult::kPending);
// TicResult::kHeldBack when a file of its name waits in the batch, which must be settled before the
// TIC file is accepted.
TicResult acceptTic(Toss& toss, TossBatch& batch, InboundNames& inbound, const std::string& ticPath,
                    InboundMode mode);

// A file of the batch once its record is durable: placed and described (prepareDistribution),
// then, once that is durable too, forwarded (completeDistribution). TicResults.
TicResult placeReceivedFile(Toss& toss, PendingFile& file);
TicResult forwardReceivedFile(Toss& toss, PendingFile& file);

}  // namespace movra

#endif  // MOVRA_INTAKE_ACCEPT_H_
