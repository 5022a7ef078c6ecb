// dendra in a real sixel terminal (xterm as a VT340): the graphics screen arrives as one
// image over the 80 x 25 area, pixel for pixel the graph's bitmap at the terminal's cell
// size.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "console/graphics.h"
#include "console/terminal/glyph_font.h"
#include "console/terminal/sixel_encoder.h"
#include "tutor/screen_base/frame.h"
#include "xterm_session.h"

namespace e2e {
namespace {

using console::GraphicsScreen;

constexpr int cellWidth = 10;  // the 10x20 font
constexpr int cellHeight = 20;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Eight values whose points fall on whole pixels: x = 78k + 5, y = 185 - 150 (v - 1).
constexpr const char* history = "1\r\n1.125\r\n1.375\r\n1.5\r\n1.625\r\n1.875\r\n2\r\n1.5\r\n";

// Graph 2 of that history as the graphics screen holds it.
GraphicsScreen expectedGraph() {
  GraphicsScreen screen;
  screen.putText(25, 3, "MINIMUM = ");
  screen.putText(25, 13, "+1.0000");
  screen.putText(25, 66, "CYCLES = ");
  screen.putText(25, 75, "   8");
  screen.putText(4, 3, "MAXIMUM = ");
  screen.putText(4, 13, "+2.0000");
  screen.putText(4, 55, "INPUT LAYER WEIGHT (1,1)");
  screen.plotPoint(0, 0);
  screen.drawPath("R639 D199 L639 U199");
  screen.plotPoint(0, 21);
  screen.drawPath("R639");
  screen.putText(2, 5, tutor::titleNotice);
  const int ys[] = {185, 166, 129, 110, 91, 54, 35, 110};
  for (int k = 1; k <= 8; ++k) screen.plotPoint(static_cast<float>(78 * k + 5), static_cast<float>(ys[k - 1]));
  return screen;
}

// The window as it must look: the picture stretched over the centred area, black around.
// On a terminal of exactly 25 lines the image stops a row short, so that nothing scrolls:
// the bottom text row is xterm's own font then, left out here (see bottomRowHasText).
Screenshot expectedWindow(const GraphicsScreen& screen, int columns, int rows) {
  const console::Picture picture = console::composePicture(screen);
  const int width = 80 * cellWidth;
  const int height = 25 * cellHeight;
  const auto xs = console::SixelEncoder::spans(640, width);
  const auto ys = console::SixelEncoder::spans(200, height);
  Screenshot window{columns * cellWidth, rows * cellHeight, {}};
  window.pixels.assign(static_cast<std::size_t>(window.width * window.height), black);
  const int left = (columns - 80) / 2 * cellWidth;
  const int top = (rows - 25) / 2 * cellHeight;
  const int imageHeight = rows == 25 ? height - cellHeight : height;
  for (int y = 0; y < imageHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      bool lit = false;
      for (int sy = ys[static_cast<std::size_t>(y)].first; sy <= ys[static_cast<std::size_t>(y)].last; ++sy) {
        for (int sx = xs[static_cast<std::size_t>(x)].first; sx <= xs[static_cast<std::size_t>(x)].last; ++sx) {
          lit = lit || (picture[static_cast<std::size_t>(sy * 80 + sx / 8)] >> (7 - sx % 8) & 1) != 0;
        }
      }
      window.pixels[static_cast<std::size_t>((top + y) * window.width + left + x)] = lit ? white : black;
    }
  }
  return window;
}

// Kept beside the test for a person to look at (a plain PPM picture).
void keep(const Screenshot& shot, const std::string& name) {
  std::ofstream out(name, std::ios::binary);
  out << "P6\n" << shot.width << ' ' << shot.height << "\n255\n";
  for (std::uint32_t rgb : shot.pixels) out << char(rgb >> 16) << char(rgb >> 8 & 0xFF) << char(rgb & 0xFF);
}

// The window without its bottom text row, when the terminal has exactly 25 lines.
Screenshot withoutBottomRow(Screenshot shot, int rows) {
  if (rows != 25) return shot;
  std::fill(shot.pixels.end() - shot.width * cellHeight, shot.pixels.end(), black);
  return shot;
}

// "MINIMUM" stands in the bottom row's cells 3 to 9 (from 1), and the cells between the
// readings show no more than the frame's bottom line (underscores).
bool bottomRowHasText(const Screenshot& shot) {
  const auto litIn = [&](int firstCell, int lastCell) {
    int lit = 0;
    for (int y = shot.height - cellHeight; y < shot.height; ++y) {
      for (int x = (firstCell - 1) * cellWidth; x < lastCell * cellWidth; ++x) lit += shot.at(x, y) != black;
    }
    return lit;
  };
  return litIn(3, 9) > 7 * 20 && litIn(30, 40) > 0 && litIn(30, 40) <= 11 * cellWidth * 3;
}

std::string differences(const Screenshot& shot, const Screenshot& wanted) {
  if (shot.width != wanted.width || shot.height != wanted.height) {
    return "window is " + std::to_string(shot.width) + " x " + std::to_string(shot.height);
  }
  int wrong = 0;
  std::string first;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.at(x, y) == wanted.at(x, y)) continue;
      if (++wrong <= 5) first += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  }
  return std::to_string(wrong) + " pixels differ, first at" + first;
}

// A folder whose history graph 2 draws, dendra started in it, and the keys to the graph
// menu: that menu's screenshot, or nothing where a screen never came.
std::optional<Screenshot> openTheGraphMenu(XtermSession& session) {
  writeFile(session.folder() / "STATUS", "7,9,0,0,0,0,0\r\n");
  std::string weights;
  for (int i = 0; i < 62; ++i) weights += ".5\r\n";
  writeFile(session.folder() / "WEIGHTS", weights);
  for (const char* name : {"GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) writeFile(session.folder() / name, "");
  writeFile(session.folder() / "GRAPHS1", history);
  const Screenshot blank = session.screenshot();
  session.start(DENDRA_BINARY, {});
  const auto version = session.waitForChange(blank);
  if (!version) return std::nullopt;
  session.type("\r");
  const auto menu = session.waitForChange(*version);
  if (!menu) return std::nullopt;
  session.type("5");
  return session.waitForChange(*menu);
}

TEST(DendraInXterm, TheHistoryGraphIsTheBitmapInPixelsOverTheWholeArea) {
  if (const auto missing = XtermSession::missingPrograms(); !missing.empty()) {
    GTEST_SKIP() << "not installed: " << ::testing::PrintToString(missing) << " (scripts/test installs them)";
  }
  struct Case {
    int columns, rows;
  };
  // Exactly 25 lines: the image ends on the bottom line; more: it sits centred.
  for (const Case c : {Case{80, 25}, Case{84, 29}}) {
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    SCOPED_TRACE(size);
    XtermOptions options;
    options.columns = c.columns;
    options.rows = c.rows;
    XtermSession session(options);
    const auto graphMenu = openTheGraphMenu(session);
    ASSERT_TRUE(graphMenu);
    session.type("2");
    const Screenshot wanted = expectedWindow(expectedGraph(), c.columns, c.rows);
    const auto graph = session.waitUntil([&](const Screenshot& shot) {
      return withoutBottomRow(shot, c.rows).pixels == wanted.pixels && (c.rows != 25 || bottomRowHasText(shot));
    });
    const Screenshot shown = graph ? *graph : session.screenshot();
    keep(shown, "dendra_sixel_graph_" + size + ".ppm");
    EXPECT_TRUE(graph) << differences(withoutBottomRow(shown, c.rows), wanted);

    // Back to the menu: the image is gone with the screen it covered. (The graph menu drawn
    // over the main menu may keep a stray pixel or two where xterm's bold text spilled
    // into the next cell; what is left of an image would be thousands.)
    session.type(" ");
    const auto back = session.waitForChange(shown);
    ASSERT_TRUE(back);
    keep(*back, "dendra_sixel_back_" + size + ".ppm");
    int differing = 0;
    for (std::size_t i = 0; i < back->pixels.size(); ++i) differing += back->pixels[i] != graphMenu->pixels[i];
    EXPECT_LE(differing, 8) << differences(*back, *graphMenu);

    session.type("\x1b");
    const auto mainMenu = session.waitForChange(*back);
    ASSERT_TRUE(mainMenu);
    session.type("x");
    ASSERT_TRUE(session.waitForChange(*mainMenu));  // the closing screen waits for a key
    session.type("\r");
    EXPECT_EQ(session.waitForExit(), 0);
  }
}

// xterm's own default font, 6x13 (the plain `xterm -ti vt340`): the graph's figures are
// drawn in the glyphs made for 6-pixel cells, so each cell of the readings in the
// screenshot is that glyph, not the 8 columns shrunk together (which read M as N).
TEST(DendraInXterm, TheReadingsAreLegibleInXtermsDefaultFont) {
  if (const auto missing = XtermSession::missingPrograms(); !missing.empty()) {
    GTEST_SKIP() << "not installed: " << ::testing::PrintToString(missing) << " (scripts/test installs them)";
  }
  XtermOptions options;
  options.font = "6x13";
  XtermSession session(options);
  ASSERT_TRUE(openTheGraphMenu(session));
  session.type("2");
  // Row 4's "MAXIMUM = +2.0000", cell by cell: 6 x 13 pixels each, from cell 3.
  const std::string_view reading = "MAXIMUM = +2.0000";
  const auto ys = console::SixelEncoder::spans(8, 13);
  const auto cellShows = [&](const Screenshot& shot, std::size_t k) {
    const auto glyph = console::narrowGlyphRows(static_cast<std::uint8_t>(reading[k]), 6);
    const int left = (2 + static_cast<int>(k)) * 6;
    for (int y = 0; y < 13; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool lit = (glyph[static_cast<std::size_t>(ys[static_cast<std::size_t>(y)].first)] >> (7 - x) & 1) != 0;
        if ((shot.at(left + x, 3 * 13 + y) == white) != lit) return false;
      }
    }
    return true;
  };
  const auto graph = session.waitUntil([&](const Screenshot& shot) {
    if (shot.width != 480 || shot.height != 325) return false;
    for (std::size_t k = 0; k < reading.size(); ++k) {
      if (!cellShows(shot, k)) return false;
    }
    return true;
  });
  const Screenshot shown = graph ? *graph : session.screenshot();
  keep(shown, "dendra_sixel_graph_6x13.ppm");
  EXPECT_TRUE(graph) << "the readings of row 4 are not the glyphs for 6-pixel cells; see dendra_sixel_graph_6x13.ppm";
  session.type("\x1b");
}

}  // namespace
}  // namespace e2e
