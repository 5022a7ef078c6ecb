// The yardstick for a key's cost on a terminal: about the least a full-screen program does
// for a key. Raw keys, then for every key that arrives one read and one write of a frame of
// the size given (bytes, default 250), until the terminal closes or a signal ends it.
// With a record file as the second argument it also does the kernel's share of what the
// chart's key cannot do without: a 1024-byte record read from that file for every key, and
// a wait that watches a second descriptor beside the terminal (where the chart hears of
// signals and resizes).

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const long size = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 250;
  const int record = argc > 2 ? ::open(argv[2], O_RDONLY | O_CLOEXEC) : -1;
  if (argc > 2 && record < 0) return 1;
  int signals[2] = {-1, -1};
  if (record >= 0 && ::pipe(signals) != 0) return 1;
  termios modes{};
  ::tcgetattr(0, &modes);
  const termios saved = modes;
  ::cfmakeraw(&modes);
  ::tcsetattr(0, TCSANOW, &modes);
  const std::string screen = "\x1b[H\x1b[2J" + std::string(80 * 25, '.');
  const std::string frame(static_cast<std::size_t>(size > 0 ? size : 1), 'x');
  if (::write(1, screen.data(), screen.size()) < 0) return 1;
  char keys[256];
  char bytes[1024];
  long records = 0;
  for (;;) {
    pollfd input[2] = {{0, POLLIN, 0}, {signals[0], POLLIN, 0}};
    if (::poll(input, record >= 0 ? 2 : 1, 500) < 0) break;
    if ((input[0].revents & (POLLHUP | POLLERR)) != 0) break;
    if ((input[0].revents & POLLIN) == 0) continue;
    if (::read(0, keys, sizeof keys) <= 0) break;
    if (record >= 0 && ::pread(record, bytes, sizeof bytes, (records++ % 107) * 1024) < 0) break;
    if (::write(1, frame.data(), frame.size()) < 0) break;
  }
  ::tcsetattr(0, TCSANOW, &saved);
  return 0;
}
