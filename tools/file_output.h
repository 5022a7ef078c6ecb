#pragma once
// Writing the builders' output files whole.

#include <cstdint>
#include <span>
#include <string>

namespace tools {

// Writes beside the target and renames over it, so a failed build leaves no torn file.
// Throws std::runtime_error naming the file.
void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tools
