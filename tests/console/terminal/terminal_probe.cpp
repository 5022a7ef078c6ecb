// Opens the terminal device and draws a test pattern for the end-to-end tests: box
// characters, all 256 glyphs, the 16 colours on several backgrounds, blink and a border.
// Shows every key it decodes; "q" ends, "s" crashes, "a" aborts, "f" gives the failure report,
// "w" works (polls without waiting, ending signals held) until a key or an ending signal,
// writing the file "finished" with the signal's number before it lets go.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/failure.h"
#include "console/terminal/terminal_device.h"

namespace {

using console::Console;

void text(Console& c, int row, int column, int foreground, int background, const std::string& s) {
  c.moveCursor(row, column);
  c.setColours(foreground, background);
  for (char ch : s) c.writeCharacter(static_cast<std::uint8_t>(ch));
}

void drawPattern(Console& c) {
  c.setColours(7, 0, 1);
  c.clearScreen();
  text(c, 1, 1, 15, 1, "Terminal probe");
  // A single and a double box with their joints.
  text(c, 3, 1, 7, 0, "\xDA\xC4\xC2\xC4\xBF \xC9\xCD\xCB\xCD\xBB");
  text(c, 4, 1, 7, 0, "\xC3\xC4\xC5\xC4\xB4 \xCC\xCD\xCE\xCD\xB9");
  text(c, 5, 1, 7, 0, "\xC0\xC4\xC1\xC4\xD9 \xC8\xCD\xCA\xCD\xBC");
  // Every code page 437 character, 64 a row.
  for (int code = 0; code < 256; ++code) {
    c.moveCursor(7 + code / 64, 1 + code % 64);
    c.setColours(7, 0);
    c.writeCharacter(static_cast<std::uint8_t>(code));
  }
  // The 16 foregrounds on backgrounds 0, 1, 4 and 7, the digit telling the colour.
  const int backgrounds[] = {0, 1, 4, 7};
  for (int i = 0; i < 4; ++i) {
    for (int f = 0; f < 16; ++f) {
      text(c, 12 + i, 1 + f, f, backgrounds[i], std::string(1, "0123456789ABCDEF"[f]));
    }
  }
  text(c, 17, 1, 16 + 14, 1, "BLINK");
  text(c, 17, 7, 14, 1, "STEADY");
  text(c, 22, 1, 7, 0, "q quit  s crash  a abort  f failure report  b bell  w work");
  text(c, 20, 1, 7, 0, "Key: none");
}

// A loop with work in hand: an ending signal lets it finish, as a key does.
void work(Console& c) {
  console::EndingSignalHold hold(c.device());
  text(c, 21, 1, 7, 0, "Working");
  for (;;) {
    if (!c.readKey().empty()) break;
    if (const int signal = c.device().endingSignal()) {
      std::ofstream("finished") << signal << "\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  hold.release();
  text(c, 21, 1, 7, 0, "Work ended by a key");
}

std::string describe(console::Key key) {
  if (key.isExtended()) return "Key: extended " + std::to_string(key.code);
  return "Key: ordinary " + std::to_string(key.code);
}

}  // namespace

int main() {
  std::unique_ptr<console::TerminalDevice> device;
  try {
    device = console::TerminalDevice::open();
  } catch (const console::Failure& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 2;
  }
  Console c(*device);
  drawPattern(c);
  int count = 0;
  for (;;) {
    const console::Key key = c.waitKey();
    if (key.is('q')) return 0;
    if (key.is('s')) std::raise(SIGSEGV);
    if (key.is('a')) std::abort();
    if (key.is('f')) {
      console::showAfterRestore("Probe failure \xC4 report\nin the probe", true);
      return 3;
    }
    if (key.is('b')) c.beep();
    if (key.is('w')) work(c);
    ++count;
    text(c, 20, 1, 7, 0, describe(key) + " (" + std::to_string(count) + ")        ");
  }
}
