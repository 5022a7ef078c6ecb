#pragma once
// The page's printer: each report goes to the page as UTF-8 text (code page 437 mapped,
// line ends and form feeds kept), which keeps it in a list the page shows.

#include <string_view>

#include "console/printer/printer.h"

namespace console {

class WebPrinter : public Printer {
 public:
  void print(std::string_view bytes) override;
};

}  // namespace console
