#pragma once
// A printer that is a file: each document is appended as UTF-8 text, its line ends and
// form feeds kept, so a machine without a printer can still keep its reports.

#include <string>
#include <string_view>

#include "console/printer/printer.h"

namespace console {

class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path);

  // Throws Failure (kind file) when the file cannot be opened or written; (kind device,
  // "Device timeout") at once when it is a FIFO or device with nothing at the other end.
  void print(std::string_view bytes) override;

 private:
  std::string path_;
};

}  // namespace console
