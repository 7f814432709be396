#include "os/codepage.h"

namespace movra {

void charToOem(std::string&) {}
void setFileApisToOem() {}

}  // namespace movra
