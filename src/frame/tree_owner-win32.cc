#include "frame/tree_owner.h"

namespace movra {

std::string otherOwnerOfRootRun(const std::string&) {
  return "";
}

}  // namespace movra
