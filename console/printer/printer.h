#pragma once
// The printer seam: a report's bytes (code page 437 text, lines ended by CR LF, a form
// feed at the end of the page) go to whatever printer the machine has.

#include <string_view>

namespace console {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends one whole document. Throws Failure (kind device) when it cannot be printed.
  virtual void print(std::string_view bytes) = 0;
};

}  // namespace console
