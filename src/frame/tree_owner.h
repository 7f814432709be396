// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the movra developers
// Who owns the node's tree, for a run as root: what such a run makes belongs to root, and the
// runs of the tree's owner (the user the mailer runs as) cannot replace or remove it.
#ifndef MOVRA_FRAME_TREE_OWNER_H_
#define MOVRA_FRAME_TREE_OWNER_H_

#include <string>

namespace movra {

// The name (or, without one, the number) of the user who owns `dir` when this process runs as
// root and that user is another; empty otherwise, and always on Windows, which has no root.
std::string otherOwnerOfRootRun(const std::string& dir);

}  // namespace movra

#endif  // MOVRA_FRAME_TREE_OWNER_H_
