#include "console/web/web_printer.h"

#include <emscripten.h>

#include <string>

#include "console/cp437.h"

EM_JS(void, web_print, (const char* text), { Module.screenHost.print(UTF8ToString(text)); });

namespace console {

void WebPrinter::print(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    // Line ends and the form feed stay what they are; every other byte is its glyph.
    if (code == '\r' || code == '\n' || code == '\f') {
      text += byte;
    } else {
      appendUtf8(text, cp437ToUnicode(code));
    }
  }
  web_print(text.c_str());
}

}  // namespace console
