#pragma once
// How the device shows the graphics screen: the way found out at start-up (the terminal
// asked about sixel and its cells), then each picture as one sixel image over the area, or
// as braille or block characters cell by cell.

#include <string>
#include <string_view>

#include "console/graphics.h"
#include "console/graphics_mode.h"
#include "console/terminal/graphics_capability.h"
#include "console/terminal/screen_diff.h"
#include "console/terminal/sixel_encoder.h"

namespace console {

// The cells the presenter draws on: the device's frame writer, placed.
class GraphicsSurface {
 public:
  // Every cell of the terminal in the surround's black.
  virtual void blank() = 0;
  // A glyph, white on black, at a cell of the 80 x 25 area (from 1).
  virtual void glyph(int row, int column, char32_t glyph) = 0;
  // The cells changed, then `after`, in one write.
  virtual void send(std::string_view after) = 0;
  virtual Placement placement() const = 0;
  virtual int lines() const = 0;

 protected:
  ~GraphicsSurface() = default;
};

class GraphicsPresenter {
 public:
  explicit GraphicsPresenter(int outputFd) : outputFd_(outputFd) {}

  // What the device knows before it asks the terminal.
  struct Known {
    bool colour = false;
    bool utf8 = false;
    bool linuxConsole = false;
    int lines = 0;
  };
  // Whether the terminal is to be asked about graphics before `detect`.
  static bool asks(GraphicsMode requested, const Known& known) {
    return known.colour && (requested == GraphicsMode::automatic || requested == GraphicsMode::sixel);
  }
  // Finds the way the graphics screen is shown, from what the terminal answered when asked.
  void detect(GraphicsMode requested, const Known& known, const TerminalReport& report);
  // The cell size the window size tells, when the terminal fills it in.
  PixelSize windowCell() const;
  GraphicsMode mode() const { return graphics_; }

  void present(const GraphicsScreen& screen, GraphicsSurface& surface);
  // What the terminal shows is unknown (a new size): the next picture is drawn whole.
  void invalidate() {
    glyphsValid_ = false;
    pictureValid_ = false;
  }
  // The text screen takes over. True when an image was on the terminal, which the cells
  // drawn know nothing of.
  bool leave() {
    invalidate();
    const bool shown = sixelShown_;
    sixelShown_ = false;
    return shown;
  }

 private:
  PixelSize cellPixels() const;
  char32_t cellGlyph(const GraphicsScreen& screen, int row, int column) const;
  char32_t lastRowGlyph(const GraphicsScreen& screen, int column) const;
  void presentGlyphs(const GraphicsScreen& screen, GraphicsSurface& surface);
  void presentSixel(const GraphicsScreen& screen, GraphicsSurface& surface, PixelSize cell);

  int outputFd_;
  GraphicsMode graphics_ = GraphicsMode::none;
  bool sixelForced_ = false;
  BlockSet blocks_ = BlockSet::quadrants;
  PixelSize reportedCell_;
  PixelSize sixelLimit_;
  bool scrollsAtBottom_ = true;
  SixelEncoder encoder_;
  Picture paintedPicture_{};
  bool glyphsValid_ = false;
  bool pictureValid_ = false;
  bool sixelShown_ = false;
};

}  // namespace console
