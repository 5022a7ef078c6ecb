#include "tools/manual/screen_picture.h"

#include <map>
#include <string>

#include "console/cp437.h"
#include "tools/manual/svg.h"

namespace manual {

namespace {

constexpr double cellWidth = 10;
constexpr double cellHeight = 20;
constexpr double margin = 12;      // the screen border, in its colour
constexpr double doubleGap = 2.5;  // half the distance between the lines of a double line
constexpr char fontFamily[] = "DejaVu Sans Mono,Menlo,Consolas,monospace";

// Arms of codes 179 to 218, up right down left.
constexpr std::string_view boxTable[] = {
    "1010", "1011", "1012", "2021", "0021", "0012", "2022", "2020", "0022", "2002",  // 179 to 188
    "2001", "1002", "0011", "1100", "1101", "0111", "1110", "0101", "1111", "1210",  // 189 to 198
    "2120", "2200", "0220", "2202", "0222", "2220", "0202", "2222", "1202", "2101",  // 199 to 208
    "0212", "0121", "2100", "1200", "0210", "0120", "2121", "1212", "1001", "0110",  // 209 to 218
};

bool blockCharacter(std::uint8_t c) { return (c >= 176 && c <= 178) || (c >= 219 && c <= 223) || c == 254; }

// Everything one layer of a colour needs: text runs, filled shapes, line paths.
struct Layer {
  std::string text;
  std::string shapes;
  std::string lines;
};

void addSegment(std::string& path, double x1, double y1, double x2, double y2) {
  path += "M" + number(x1) + " " + number(y1) + (y1 == y2 ? "H" + number(x2) : "V" + number(y2));
}

// The lines of one box character in the cell whose top left corner is (x, y).
void drawBox(std::string& path, const BoxArms& arms, double x, double y) {
  const double cx = x + cellWidth / 2;
  const double cy = y + cellHeight / 2;
  constexpr int dx[] = {0, 1, 0, -1};
  constexpr int dy[] = {-1, 0, 1, 0};
  for (int side = 0; side < 4; ++side) {
    const int style = arms.arm[static_cast<std::size_t>(side)];
    if (style == 0) continue;
    const int across1 = (side + 1) % 4;  // the two perpendicular sides
    const int across2 = (side + 3) % 4;
    const int opposite = (side + 2) % 4;
    auto armOf = [&](int s) { return arms.arm[static_cast<std::size_t>(s)]; };
    const double edge = (dx[side] != 0) ? cellWidth / 2 : cellHeight / 2;
    auto segment = [&](double lateral, int lateralSide, double start) {
      const double ox = cx + dx[lateralSide] * lateral;
      const double oy = cy + dy[lateralSide] * lateral;
      addSegment(path, ox + dx[side] * start, oy + dy[side] * start, ox + dx[side] * edge, oy + dy[side] * edge);
    };
    if (style == 1) {
      // A single line stops at the near line of a double line across it, unless it runs on
      // through the cell.
      const bool doubleAcross = armOf(across1) == 2 || armOf(across2) == 2;
      segment(0, across1, (doubleAcross && armOf(opposite) == 0) ? doubleGap : 0);
    } else {
      for (int lateralSide : {across1, across2}) {
        const int other = (lateralSide == across1) ? across2 : across1;
        double start;
        if (armOf(lateralSide) != 0) {
          start = armOf(lateralSide) == 2 ? doubleGap : 0;
        } else {
          start = armOf(other) == 2 ? -doubleGap : 0;
        }
        segment(doubleGap, lateralSide, start);
      }
    }
  }
}

// `count` cells of block character `c` in a row from the cell whose top left corner is
// (x, y), as one shape: cells drawn one by one leave hair-lines between them when a
// viewer scales the picture and smooths each edge.
void drawBlock(std::string& shapes, std::uint8_t c, double x, double y, int count) {
  const double runWidth = cellWidth * count;
  auto rect = [&](double rx, double ry, double w, double h, std::string_view extra = {}) {
    shapes += "<rect x=\"" + number(rx) + "\" y=\"" + number(ry) + "\" width=\"" + number(w) + "\" height=\"" +
              number(h) + "\"" + std::string(extra) + "/>";
  };
  switch (c) {
    case 176:
      rect(x, y, runWidth, cellHeight, " opacity=\"0.25\"");
      break;
    case 177:
      rect(x, y, runWidth, cellHeight, " opacity=\"0.5\"");
      break;
    case 178:
      rect(x, y, runWidth, cellHeight, " opacity=\"0.75\"");
      break;
    case 219:
      rect(x, y, runWidth, cellHeight);
      break;
    case 220:
      rect(x, y + cellHeight / 2, runWidth, cellHeight / 2);
      break;
    case 221:  // the left half of each cell
      for (int k = 0; k < count; ++k) rect(x + k * cellWidth, y, cellWidth / 2, cellHeight);
      break;
    case 222:
      for (int k = 0; k < count; ++k) rect(x + k * cellWidth + cellWidth / 2, y, cellWidth / 2, cellHeight);
      break;
    case 223:
      rect(x, y, runWidth, cellHeight / 2);
      break;
    case 254:  // a small square in each cell
      for (int k = 0; k < count; ++k) rect(x + k * cellWidth + 2, y + 7, cellWidth - 4, cellHeight - 12);
      break;
    default:
      break;
  }
}

// The layer of a cell's foreground: its colour, and 16 more when it blinks.
int keyOf(std::uint8_t attribute) { return (attribute & 15) | ((attribute & 0x80) ? 16 : 0); }

std::string glyphs(std::string_view codes) {
  std::string result;
  for (char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    result += code == 0 ? std::string(" ") : console::unicodeToUtf8(console::cp437ToUnicode(code));
  }
  return escaped(result);
}

}  // namespace

BoxArms boxArms(std::uint8_t character) {
  BoxArms arms;
  if (character < 179 || character > 218) return arms;
  const std::string_view code = boxTable[character - 179];
  for (std::size_t side = 0; side < 4; ++side) arms.arm[side] = code[side] - '0';
  return arms;
}

std::string_view paletteColour(int colour) {
  static constexpr std::string_view palette[] = {
      "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
      "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
  };
  return palette[colour & 15];
}

std::string textScreenPicture(const console::TextScreen& screen, int border, std::string_view title) {
  using console::TextScreen;
  const double width = TextScreen::columns * cellWidth + 2 * margin;
  const double height = TextScreen::rows * cellHeight + 2 * margin;
  Svg svg(width, height, title);
  svg.rect(0, 0, width, height, paletteColour(border));

  // Backgrounds, as runs of one colour along each row.
  for (int row = 1; row <= TextScreen::rows; ++row) {
    int column = 1;
    while (column <= TextScreen::columns) {
      const int background = (screen.attribute(row, column) >> 4) & 7;
      int end = column;
      while (end < TextScreen::columns && ((screen.attribute(row, end + 1) >> 4) & 7) == background) ++end;
      // Edges on whole device pixels, so that neighbouring runs meet without a seam at
      // any scale.
      svg.rect(margin + (column - 1) * cellWidth, margin + (row - 1) * cellHeight, (end - column + 1) * cellWidth,
               cellHeight, paletteColour(background), "shape-rendering=\"crispEdges\"");
      column = end + 1;
    }
  }

  // Foregrounds by colour and blink: (blink x 16 + colour) -> layer.
  std::map<int, Layer> layers;
  for (int row = 1; row <= TextScreen::rows; ++row) {
    const double y = margin + (row - 1) * cellHeight;
    int column = 1;
    while (column <= TextScreen::columns) {
      const std::uint8_t c = screen.character(row, column);
      const std::uint8_t attribute = screen.attribute(row, column);
      const int key = keyOf(attribute);
      const double x = margin + (column - 1) * cellWidth;
      if (c == ' ' || c == 0 || c == 255) {
        ++column;
        continue;
      }
      if (const BoxArms arms = boxArms(c); arms.any()) {
        drawBox(layers[key].lines, arms, x, y);
        ++column;
        continue;
      }
      if (blockCharacter(c)) {
        int end = column;
        while (end < TextScreen::columns && screen.character(row, end + 1) == c &&
               keyOf(screen.attribute(row, end + 1)) == key) {
          ++end;
        }
        drawBlock(layers[key].shapes, c, x, y, end - column + 1);
        column = end + 1;
        continue;
      }
      // A word: a run of glyphs in one colour. Each word is placed on its own, so blanks
      // never depend on how a viewer treats white space.
      int end = column;
      while (end < TextScreen::columns) {
        const std::uint8_t next = screen.character(row, end + 1);
        const std::uint8_t a = screen.attribute(row, end + 1);
        if (next == ' ' || next == 0 || next == 255) break;
        if (keyOf(a) != key || boxArms(next).any() || blockCharacter(next)) break;
        ++end;
      }
      layers[key].text += "<text x=\"" + number(x) + "\" y=\"" + number(y + 15) + "\" textLength=\"" +
                          number((end - column + 1) * cellWidth) + "\">" + glyphs(screen.text(row, column, end)) +
                          "</text>\n";
      column = end + 1;
    }
  }

  for (const auto& [key, layer] : layers) {
    const std::string_view colour = paletteColour(key & 15);
    std::string group = "<g fill=\"" + std::string(colour) + "\">";
    if (key & 16) {
      group +=
          "<animate attributeName=\"opacity\" values=\"1;0\" keyTimes=\"0;0.5\" dur=\"0.53s\" "
          "calcMode=\"discrete\" repeatCount=\"indefinite\"/>";
    }
    group += "\n";
    if (!layer.shapes.empty()) group += "<g shape-rendering=\"crispEdges\">" + layer.shapes + "</g>\n";
    if (!layer.lines.empty()) {
      group += "<path fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"1.4\" d=\"" + layer.lines +
               "\"/>\n";
    }
    group += layer.text + "</g>";
    svg.add(group);
  }

  std::string document = svg.str();
  // One font for all text; the lengths keep every run on the cell grid whatever the font.
  const std::string style = "<style>text{font-family:" + std::string(fontFamily) + ";font-size:16px}</style>\n";
  document.insert(document.find("<title>"), style);
  return document;
}

std::string graphicsScreenPicture(const console::GraphicsScreen& screen, std::string_view title) {
  using console::GraphicsScreen;
  // 640 x 200 pixels shown on a 4:3 screen: each pixel 1 wide and 2.4 high.
  constexpr double pixelHeight = 2.4;
  constexpr double graphicsMargin = 8;
  const double width = GraphicsScreen::width + 2 * graphicsMargin;
  const double height = GraphicsScreen::height * pixelHeight + 2 * graphicsMargin;
  Svg svg(width, height, title);
  svg.rect(0, 0, width, height, "#000000");

  std::string pixels;
  for (int y = 0; y < GraphicsScreen::height; ++y) {
    const int row = y / GraphicsScreen::cellSize + 1;
    int x = 0;
    while (x < GraphicsScreen::width) {
      const int column = x / GraphicsScreen::cellSize + 1;
      if (screen.text(row, column) || !screen.pixel(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end + 1 < GraphicsScreen::width && screen.pixel(end + 1, y) &&
             !screen.text(row, (end + 1) / GraphicsScreen::cellSize + 1)) {
        ++end;
      }
      pixels += "M" + number(graphicsMargin + x) + " " + number(graphicsMargin + y * pixelHeight) + "h" +
                number(end - x + 1) + "v" + number(pixelHeight) + "h-" + number(end - x + 1) + "z";
      x = end + 1;
    }
  }
  svg.add("<path fill=\"#FFFFFF\" d=\"" + pixels + "\"/>");

  const double textCellHeight = GraphicsScreen::cellSize * pixelHeight;
  std::string texts;
  for (int row = 1; row <= GraphicsScreen::rows; ++row) {
    int column = 1;
    while (column <= GraphicsScreen::columns) {
      const auto c = screen.text(row, column);
      if (!c || *c == ' ' || *c == 0) {
        ++column;
        continue;
      }
      int end = column;
      std::string codes(1, static_cast<char>(*c));
      while (end < GraphicsScreen::columns) {
        const auto next = screen.text(row, end + 1);
        if (!next || *next == ' ' || *next == 0) break;
        codes += static_cast<char>(*next);
        ++end;
      }
      texts += "<text x=\"" + number(graphicsMargin + (column - 1) * GraphicsScreen::cellSize) + "\" y=\"" +
               number(graphicsMargin + (row - 1) * textCellHeight + 14.5) + "\" textLength=\"" +
               number(static_cast<double>(codes.size()) * GraphicsScreen::cellSize) + "\">" + glyphs(codes) +
               "</text>\n";
      column = end + 1;
    }
  }
  svg.add("<g fill=\"#FFFFFF\">\n" + texts + "</g>");

  std::string document = svg.str();
  const std::string style = "<style>text{font-family:" + std::string(fontFamily) + ";font-size:13px}</style>\n";
  document.insert(document.find("<title>"), style);
  return document;
}

}  // namespace manual
