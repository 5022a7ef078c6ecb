#include "console/terminal/terminal_type.h"

// term.h defines macros named after capabilities (bell, lines, ...): kept to this file.
#include <curses.h>
#include <term.h>

namespace console {

bool terminalTypeKnown(const std::string& type, int outputFd) {
  int error = 0;
  if (::setupterm(type.c_str(), outputFd, &error) != OK) return false;
  ::del_curterm(cur_term);
  return true;
}

}  // namespace console
