#include "console/graphics_mode.h"

#include <array>
#include <utility>

namespace console {

namespace {

constexpr std::array<std::pair<std::string_view, GraphicsMode>, 5> modeNames = {{
    {"auto", GraphicsMode::automatic},
    {"sixel", GraphicsMode::sixel},
    {"braille", GraphicsMode::braille},
    {"blocks", GraphicsMode::blocks},
    {"none", GraphicsMode::none},
}};

}  // namespace

std::optional<GraphicsMode> graphicsModeNamed(std::string_view name) {
  for (const auto& [text, mode] : modeNames) {
    if (text == name) return mode;
  }
  return std::nullopt;
}

std::string_view graphicsModeName(GraphicsMode mode) {
  for (const auto& [text, named] : modeNames) {
    if (named == mode) return text;
  }
  return {};
}

}  // namespace console
