#pragma once
// Writing to the terminal's descriptor beside curses.

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace console {

// All of `text`, again after an interrupted write; gives up on an error.
inline void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace console
