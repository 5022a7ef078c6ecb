#include "console/web/web_printer.h"

#include <emscripten.h>

#include <string>

#include "console/printer/print_document.h"

EM_JS(void, web_print, (const char* text, const char* layout),
      { Module.screenHost.print(UTF8ToString(text), UTF8ToString(layout)); });

namespace console {

void WebPrinter::print(std::string_view bytes) {
  // The text --print-to would append, and the same text on its sheets: lines joined by
  // line feeds, sheets by form feeds.
  const std::string text = printableUtf8(bytes);
  std::string layout;
  for (const PrintedPage& page : printedPages(text)) {
    if (!layout.empty()) layout += '\f';
    for (std::size_t i = 0; i < page.size(); ++i) layout += (i == 0 ? "" : "\n") + page[i];
  }
  web_print(text.c_str(), layout.c_str());
}

}  // namespace console
