#pragma once
// The machine's printer: a parallel-port printer device when there is one, otherwise the
// system's default print queue (CUPS) as a plain-text job.

#include <string>
#include <string_view>

#include "console/printer/print_document.h"
#include "console/printer/printer.h"

namespace console {

struct PrinterPlaces {
  std::string parallelPort = "/dev/lp0";
  // Empty: the print server that the system's CUPS set-up names.
  std::string printServer;
  // A print queue by name; the parallel port is then left alone. Empty: the default queue.
  std::string queue = {};
};

class SystemPrinter : public Printer {
 public:
  explicit SystemPrinter(PrinterPlaces places = {});

  // A writable parallel port gets the bytes as they are; a print queue gets them as UTF-8.
  // Throws Failure (kind device) when there is no printer or it fails.
  void print(std::string_view bytes) override;

 private:
  void printToPort(std::string_view bytes);
  void printToQueue(std::string_view bytes);

  PrinterPlaces places_;
};

}  // namespace console
