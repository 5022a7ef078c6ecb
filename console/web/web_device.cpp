#include "console/web/web_device.h"

#include <emscripten.h>

#include <array>
#include <string>

#include "console/cp437.h"
#include "console/terminal/glyph_font.h"
#include "console/web/web_font.h"

// The page's side of the device is the `screenHost` object of screen.js; each function
// here only hands its values over.
EM_JS(void, web_configure, (int altDigits, const std::uint8_t* font, const std::uint32_t* unicode,
                            const std::uint8_t* palette, const std::uint16_t* graphicsRows), {
  Module.screenHost.configure(altDigits !== 0, HEAPU8.slice(font, font + 256 * 16),
                              HEAPU32.slice(unicode >> 2, (unicode >> 2) + 256),
                              HEAPU8.slice(palette, palette + 48),
                              HEAPU16.slice(graphicsRows >> 1, (graphicsRows >> 1) + 480));
});
EM_JS(void, web_present_text, (const std::uint8_t* cells, int border), {
  Module.screenHost.presentText(HEAPU8.subarray(cells, cells + 4000), border);
});
EM_JS(void, web_present_graphics, (const std::uint8_t* pixels), {
  Module.screenHost.presentGraphics(HEAPU8.subarray(pixels, pixels + 640 * 200));
});
EM_JS(int, web_take_key, (), { return Module.screenHost.takeKey(); });
EM_JS(int, web_key_waiting, (), { return Module.screenHost.keyWaiting() ? 1 : 0; });
EM_ASYNC_JS(int, web_wait_for_key, (double milliseconds), {
  return (await Module.screenHost.waitForKey(milliseconds)) ? 1 : 0;
});
EM_ASYNC_JS(void, web_take_turn, (), { await Module.screenHost.takeTurn(); });
EM_JS(void, web_tone, (double frequency, double seconds), { Module.screenHost.tone(frequency, seconds); });
EM_JS(void, web_message, (const char* text), { Module.screenHost.message(UTF8ToString(text)); });
EM_JS(void, web_ended, (int status), { Module.screenHost.ended(status); });

namespace console {

namespace {

// How long a loop that never waits keeps the page from drawing and taking keys.
constexpr auto turnInterval = std::chrono::milliseconds(16);
// Key codes from the page: an ordinary character, or this plus a scan code.
constexpr int extendedKeyBase = 256;
constexpr double tickSeconds = 1 / 18.2;

}  // namespace

WebDevice::WebDevice(const WebOptions& options)
    : options_(options), lastTurn_(clock_.read()),
      pixels_(static_cast<std::size_t>(GraphicsScreen::width * GraphicsScreen::height)) {
  std::array<std::uint8_t, 256 * webGlyphHeight> font{};
  std::array<std::uint32_t, 256> unicode{};
  for (int code = 0; code < 256; ++code) {
    const WebGlyph& glyph = webGlyph(static_cast<std::uint8_t>(code));
    for (int row = 0; row < webGlyphHeight; ++row) {
      font[static_cast<std::size_t>(code * webGlyphHeight + row)] = glyph[static_cast<std::size_t>(row)];
    }
    unicode[static_cast<std::size_t>(code)] = cp437ToUnicode(static_cast<std::uint8_t>(code));
  }
  std::array<std::uint16_t, webGraphicsRows> graphicsRows{};
  for (int row = 0; row < webGraphicsRows; ++row) {
    graphicsRows[static_cast<std::size_t>(row)] = static_cast<std::uint16_t>(webGraphicsSourceRow(row));
  }
  web_configure(options.altDigitsAreFunctionKeys ? 1 : 0, font.data(), unicode.data(), webPalette[0].data(),
                graphicsRows.data());
}

void WebDevice::present(const TextScreen& screen, int border) {
  if (textShown_ && !graphicsShown_ && screen == shown_ && border == shownBorder_) return;
  shown_ = screen;
  shownBorder_ = border;
  textShown_ = true;
  graphicsShown_ = false;
  web_present_text(screen.bytes().data(), border);
}

void WebDevice::presentGraphics(const GraphicsScreen& graphics) {
  // Text cells show their glyph in white on black; every other cell its own pixels.
  for (int row = 1; row <= GraphicsScreen::rows; ++row) {
    for (int column = 1; column <= GraphicsScreen::columns; ++column) {
      const std::optional<std::uint8_t> text = graphics.text(row, column);
      for (int line = 0; line < GraphicsScreen::cellSize; ++line) {
        const std::uint8_t bits = text ? glyphRows(*text)[static_cast<std::size_t>(line)]
                                       : graphics.cellLine(row, column, line);
        const int y = (row - 1) * GraphicsScreen::cellSize + line;
        for (int bit = 0; bit < 8; ++bit) {
          const int x = (column - 1) * GraphicsScreen::cellSize + bit;
          pixels_[static_cast<std::size_t>(y * GraphicsScreen::width + x)] = (bits >> (7 - bit)) & 1;
        }
      }
    }
  }
  graphicsShown_ = true;
  web_present_graphics(pixels_.data());
}

Key WebDevice::pollKey() {
  if (clock_.now() - lastTurn_ >= turnInterval) {
    web_take_turn();
    lastTurn_ = clock_.read();
    keysMayWait_ = true;
  }
  if (!keysMayWait_) return {};
  const int code = web_take_key();
  if (code < 0) {
    keysMayWait_ = false;
    return {};
  }
  if (code >= extendedKeyBase) return Key::extended(static_cast<std::uint8_t>(code - extendedKeyBase));
  return Key::ordinary(static_cast<std::uint8_t>(code));
}

bool WebDevice::keyWaiting() {
  if (keysMayWait_ && web_key_waiting() == 0) keysMayWait_ = false;
  return keysMayWait_;
}

bool WebDevice::waitForInput(std::chrono::milliseconds timeout) {
  const bool key = web_wait_for_key(static_cast<double>(timeout.count())) != 0;
  lastTurn_ = clock_.read();
  keysMayWait_ = true;
  return key;
}

void WebDevice::bell() { web_tone(800, 0.12); }

void WebDevice::tone(double frequency, double ticks) { web_tone(frequency, ticks * tickSeconds); }

std::string pageOutcomeText(const CommandLineOutcome& outcome) {
  if (outcome.standardError.empty()) return outcome.standardOutput;
  return outcome.standardError.substr(0, outcome.standardError.find('\n'));
}

int endInPage(int status, std::string_view message) {
  if (!message.empty()) web_message(std::string(message).c_str());
  web_ended(status);
  return status;
}

}  // namespace console
