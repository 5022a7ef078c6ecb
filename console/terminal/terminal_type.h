#pragma once
// Whether the terminal description database knows a terminal type.

#include <string>

namespace console {

bool terminalTypeKnown(const std::string& type, int outputFd);

}  // namespace console
