#pragma once
// Writing to the terminal's descriptor beside curses.

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace console {

// All of `text`, again after an interrupted or short write. A descriptor left non-blocking
// by whoever started the program is waited for while its reader is slow, as a blocking one
// would be; only an error gives up. True when everything went out. Safe in a signal handler.
inline bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      if (::poll(&out, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace console
