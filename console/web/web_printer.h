#pragma once
// The page's printer: each report goes to the page as the UTF-8 text --print-to writes
// (code page 437 mapped, line ends and form feeds kept) and as the sheets a printer makes
// of it, for the browser's print dialog and a text file.

#include <string_view>

#include "console/printer/printer.h"

namespace console {

class WebPrinter : public Printer {
 public:
  void print(std::string_view bytes) override;
};

}  // namespace console
