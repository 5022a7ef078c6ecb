#pragma once
// Runs a program in a real xterm for end-to-end tests of what the terminal shows in
// pixels: a virtual X display of its own (Xvfb), xterm as a VT340 (so it shows sixel
// graphics) on a pseudo-terminal that the test also types into, screenshots of the
// window (xwd), a temporary working folder. Everything is ended and removed again when
// the session ends.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

struct XtermOptions {
  int columns = 80;
  int rows = 25;
  std::string font = "10x20";  // a font of the X server's own, cells of 10 x 20 pixels
  std::string terminal = "xterm";  // TERM of the program
  std::vector<std::pair<std::string, std::string>> environment;
  std::chrono::milliseconds timeout = 20s;
};

// A window's pixels as 0xRRGGBB.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// An X window dump (the XWD format that xwd writes) as a screenshot; throws when the dump
// is none xwd writes for a true-colour screen.
Screenshot parseXwd(std::string_view dump);

class XtermSession {
 public:
  // The programs a session needs that are not installed, by name; empty when all are there.
  static std::vector<std::string> missingPrograms();

  explicit XtermSession(XtermOptions options = {});
  ~XtermSession();
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  // The program's working folder, there before start() to put files in.
  const std::filesystem::path& folder() const { return folder_; }

  void start(const std::string& binary, const std::vector<std::string>& arguments = {});
  // Bytes typed at the terminal.
  void type(std::string_view bytes);

  Screenshot screenshot();
  // Takes screenshots about every 100 ms until `done` holds for one; the last one taken.
  std::optional<Screenshot> waitUntil(const std::function<bool(const Screenshot&)>& done,
                                      std::optional<std::chrono::milliseconds> timeout = {});
  // Waits until two screenshots 300 ms apart are alike and differ from `before`.
  std::optional<Screenshot> waitForChange(const Screenshot& before);

  // The program's exit status (128 + n when killed by signal n); empty on timeout.
  std::optional<int> waitForExit(std::optional<std::chrono::milliseconds> timeout = {});

 private:
  XtermOptions options_;
  std::filesystem::path folder_;
  std::string display_;
  std::string window_;
  pid_t server_ = 0;
  pid_t xterm_ = 0;
  pid_t program_ = 0;
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace e2e
