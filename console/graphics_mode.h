#pragma once
// How the graphics screen reaches the user's terminal: asked of the terminal, or as the
// user says. A setting of the terminal device, named on the command line.

#include <optional>
#include <string_view>

namespace console {

enum class GraphicsMode { automatic, sixel, braille, blocks, none };

// The names a user gives the modes: "auto", "sixel", "braille", "blocks", "none".
std::optional<GraphicsMode> graphicsModeNamed(std::string_view name);
std::string_view graphicsModeName(GraphicsMode mode);

}  // namespace console
