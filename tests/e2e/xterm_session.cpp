#include "xterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("xterm session: " + what); }

std::uint32_t card32(std::string_view data, std::size_t at) {
  if (at + 4 > data.size()) fail("window dump cut short");
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(data[at + i]);
  return value;
}

int shiftOf(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(std::string(rest.substr(0, colon))) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

// Starts `arguments` with `environment` added; `prepare` runs in the child first.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::pair<std::string, std::string>>& environment,
            const std::function<void()>& prepare = {}) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (prepare) prepare();
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  return pid;
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = 0;
      return;
    }
    std::this_thread::sleep_for(20ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = 0;
}

// A line from fd, waiting at most `timeout`.
std::string readLine(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string line;
  while (line.empty() || line.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) fail("no answer in time");
    pollfd input{fd, POLLIN, 0};
    if (::poll(&input, 1, static_cast<int>(left)) <= 0) continue;
    char c = 0;
    if (::read(fd, &c, 1) != 1) fail("read failed");
    line.push_back(c);
  }
  line.pop_back();
  return line;
}

std::string commandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) fail("cannot run " + command);
  std::string output;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  if (::pclose(pipe) != 0) fail(command + " failed");
  return output;
}

}  // namespace

Screenshot parseXwd(std::string_view dump) {
  const std::uint32_t headerSize = card32(dump, 0);
  if (card32(dump, 4) != 7 || card32(dump, 8) != 2) fail("not a ZPixmap window dump");
  Screenshot shot;
  shot.width = static_cast<int>(card32(dump, 16));
  shot.height = static_cast<int>(card32(dump, 20));
  const std::uint32_t byteOrder = card32(dump, 28);
  const std::uint32_t bitsPerPixel = card32(dump, 44);
  const std::uint32_t bytesPerLine = card32(dump, 48);
  const std::uint32_t masks[3] = {card32(dump, 56), card32(dump, 60), card32(dump, 64)};
  const std::uint32_t colours = card32(dump, 76);
  if ((bitsPerPixel != 32 && bitsPerPixel != 24) || shot.width <= 0 || shot.height <= 0) fail("not a true-colour dump");
  // A screen's root window may come with 24 bits a pixel in lines of 32 (while a Qt
  // program such as Konsole runs): the line length tells how many bytes a pixel takes.
  const std::size_t pixelBytes = bytesPerLine / static_cast<std::uint32_t>(shot.width);
  if (pixelBytes != 3 && pixelBytes != 4) fail("not a true-colour dump");
  const std::size_t start = headerSize + std::size_t{colours} * 12;
  if (start + std::size_t{bytesPerLine} * static_cast<std::size_t>(shot.height) > dump.size()) fail("dump cut short");
  shot.pixels.resize(static_cast<std::size_t>(shot.width * shot.height));
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + static_cast<std::size_t>(x) * pixelBytes;
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < pixelBytes; ++i) {
        const std::uint32_t byte = static_cast<std::uint8_t>(dump[at + i]);
        value |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (pixelBytes - 1 - i));
      }
      std::uint32_t rgb = 0;
      for (const std::uint32_t mask : masks) {
        const std::uint32_t part = (value & mask) >> shiftOf(mask);
        const std::uint32_t top = mask >> shiftOf(mask);
        rgb = rgb << 8 | (top == 0 ? 0 : part * 255 / top);
      }
      shot.pixels[static_cast<std::size_t>(y * shot.width + x)] = rgb;
    }
  }
  return shot;
}

std::vector<std::string> XtermSession::missingPrograms() {
  std::vector<std::string> missing;
  for (const char* program : {"Xvfb", "xterm", "xwd"}) {
    if (!onPath(program)) missing.emplace_back(program);
  }
  return missing;
}

XtermSession::XtermSession(XtermOptions options) : options_(std::move(options)) {
  char pattern[] = "/tmp/xterm-e2e-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) fail("no temporary folder");
  folder_ = pattern;

  // The server tells its display number once it is ready.
  int ready[2];
  if (::pipe(ready) != 0) fail("no pipe");
  server_ = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  {}, [&] { ::close(ready[0]); });
  ::close(ready[1]);
  try {
    display_ = ":" + readLine(ready[0], options_.timeout);
  } catch (...) {
    ::close(ready[0]);
    stop(server_);
    throw;
  }
  ::close(ready[0]);

  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) fail("no pseudo-terminal");
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  const std::string slaveName = ::ttyname(slave_);
  const std::string geometry = std::to_string(options_.columns) + "x" + std::to_string(options_.rows) + "+0+0";
  // xterm takes the pty's master side as the terminal; it first writes its window id
  // there, which arrives at the slave side.
  xterm_ = spawn({"xterm", "-ti", "vt340", "-fn", options_.font, "-geometry", geometry, "-b", "0", "-bw", "0", "+sb",
                  "-S" + slaveName + "/" + std::to_string(master_)},
                 {{"DISPLAY", display_}});
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  window_ = "0x" + readLine(slave_, options_.timeout);
  // The window is there once it can be dumped.
  const auto deadline = Clock::now() + options_.timeout;
  while (::system(("xwd -silent -display " + display_ + " -id " + window_ + " >/dev/null 2>&1").c_str()) != 0) {
    if (Clock::now() >= deadline) fail("xterm's window never showed");
    std::this_thread::sleep_for(100ms);
  }
}

XtermSession::~XtermSession() {
  stop(program_);
  stop(xterm_);
  stop(server_);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void XtermSession::start(const std::string& binary, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{binary};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<std::pair<std::string, std::string>> environment{{"TERM", options_.terminal}};
  environment.insert(environment.end(), options_.environment.begin(), options_.environment.end());
  const int slave = slave_;
  const std::filesystem::path folder = folder_;
  program_ = spawn(command, environment, [slave, folder] {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (::chdir(folder.c_str()) != 0) std::_Exit(126);
  });
}

void XtermSession::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("typing failed");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

Screenshot XtermSession::screenshot() {
  return parseXwd(commandOutput("xwd -silent -display " + display_ + " -id " + window_));
}

std::optional<Screenshot> XtermSession::waitUntil(const std::function<bool(const Screenshot&)>& done,
                                                  std::optional<std::chrono::milliseconds> timeout) {
  const auto deadline = Clock::now() + timeout.value_or(options_.timeout);
  for (;;) {
    Screenshot shot = screenshot();
    if (done(shot)) return shot;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(100ms);
  }
}

std::optional<Screenshot> XtermSession::waitForChange(const Screenshot& before) {
  Screenshot last = before;
  return waitUntil([&](const Screenshot& shot) {
    const bool settled = shot.pixels == last.pixels && shot.pixels != before.pixels;
    last = shot;
    if (!settled) std::this_thread::sleep_for(200ms);
    return settled;
  });
}

std::optional<int> XtermSession::waitForExit(std::optional<std::chrono::milliseconds> timeout) {
  const auto deadline = Clock::now() + timeout.value_or(options_.timeout);
  while (program_ > 0) {
    int status = 0;
    if (::waitpid(program_, &status, WNOHANG) == program_) {
      program_ = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

}  // namespace e2e
