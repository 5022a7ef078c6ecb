// Whatever a terminal sends while it is asked about graphics, in whatever pieces: the same
// keys and the same answers come out, and never a byte that was not sent.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/terminal/graphics_capability.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the pieces; the rest is what the terminal sent.
  const std::size_t piece = static_cast<std::size_t>(data[0] % 7) + 1;
  const std::string_view sent(reinterpret_cast<const char*>(data + 1), size - 1);

  console::ReplyScanner whole;
  whole.expectCursorReports(2);
  whole.feed(sent);
  const std::string typed = whole.takeTyped(true);

  console::ReplyScanner pieces;
  pieces.expectCursorReports(2);
  std::string typedInPieces;
  for (std::size_t at = 0; at < sent.size(); at += piece) {
    pieces.feed(sent.substr(at, piece));
    typedInPieces += pieces.takeTyped(false);
  }
  typedInPieces += pieces.takeTyped(true);

  if (typed != typedInPieces || typed.size() > sent.size()) std::abort();
  const console::TerminalReport& a = whole.report();
  const console::TerminalReport& b = pieces.report();
  if (a.answered != b.answered || a.listsSixel != b.listsSixel || !(a.cell == b.cell) ||
      !(a.sixelLimit == b.sixelLimit) || whole.cursorRows() != pieces.cursorRows()) {
    std::abort();
  }
  return 0;
}
