// dendra's history graph in the sixel terminals a learner may have, each at exactly 80 x 25
// on a virtual X display of its own: Konsole, mlterm, and foot inside a Wayland compositor
// (weston on the X display). Each screenshot must show the graph where it belongs: its
// frame's top line on the top text row, the notice of row 2 under it, and the bottom row's
// readings below the image. A terminal that is not installed skips with a message.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "xterm_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// A process group of its own, so that whatever it starts ends with it.
pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::pair<std::string, std::string>>& environment,
            const fs::path& log) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (FILE* out = std::fopen(log.c_str(), "w")) {
      ::dup2(::fileno(out), 1);
      ::dup2(::fileno(out), 2);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  for (int i = 0; i < 50 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Types the keys that open graph 2 (a weight's history, kept in GRAPHS1) from the start:
// Enter past the version screen, 5 for the graphs, 2. Typed into the terminal's own input (TIOCSTI), since these
// terminals take keys only from their windows; where the kernel refuses that, it says so.
// Before the first key it notes the terminal's size, settled by then.
constexpr const char* typist = R"(import fcntl, termios, time, os, sys
fd = os.open('/dev/tty', os.O_RDWR)
for delay, key in [(2.0, b'\r'), (1.0, b'5'), (1.0, b'2')]:
    time.sleep(delay)
    if key == b'\r':
        size = os.get_terminal_size(fd)
        open(sys.argv[2], 'w').write('%d %d\n' % (size.lines, size.columns))
    try:
        for b in key: fcntl.ioctl(fd, termios.TIOCSTI, bytes([b]))
    except OSError:
        open(sys.argv[1], 'w').write('refused')
        sys.exit(0)
)";

struct Terminal {
  const char* name;
  std::vector<std::string> needs;
  // The command that opens the terminal at 80 x 25 running `script`, given the session's folder.
  std::function<std::vector<std::string>(const fs::path& folder, const fs::path& script)> command;
  bool wayland = false;
};

void PrintTo(const Terminal& terminal, std::ostream* out) { *out << terminal.name; }

// Where the graph's frame lines are in a screenshot, or why they are not where they belong.
struct Placement {
  bool right = false;
  std::string why;
};

// The picture's white; window decorations are greyer.
bool white(std::uint32_t rgb) { return (rgb >> 16 & 0xFF) > 240 && (rgb >> 8 & 0xFF) > 240 && (rgb & 0xFF) > 240; }
// Text of the terminal's own font, smoothed: lit where it is clearly not black.
bool lit(std::uint32_t rgb) { return (rgb >> 16 & 0xFF) > 128 || (rgb >> 8 & 0xFF) > 128 || (rgb & 0xFF) > 128; }

// The graph's frame: its top line and the rule under the notice are the longest white lines
// on the screen. The rule lies 21 of the frame's 200 pixel rows down; the notice stands
// between the two, and the readings of the bottom row under the frame's side.
Placement placementOf(const Screenshot& shot) {
  std::vector<int> longest(static_cast<std::size_t>(shot.height), 0);
  std::vector<int> startOf(static_cast<std::size_t>(shot.height), 0);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0, run = 0; x < shot.width; ++x) {
      run = white(shot.at(x, y)) ? run + 1 : 0;
      if (run > longest[static_cast<std::size_t>(y)]) {
        longest[static_cast<std::size_t>(y)] = run;
        startOf[static_cast<std::size_t>(y)] = x - run + 1;
      }
    }
  }
  // Bands of rows with long white runs; a window's light tool bar is a thick band, the
  // picture's lines are a pixel or a few thick.
  struct Line {
    int top, bottom, length;
  };
  std::vector<Line> bands;
  for (int y = 0; y < shot.height; ++y) {
    const int run = longest[static_cast<std::size_t>(y)];
    if (run < 400) continue;
    if (!bands.empty() && bands.back().bottom == y - 1) {
      bands.back().bottom = y;
      bands.back().length = std::max(bands.back().length, run);
    } else {
      bands.push_back({y, y, run});
    }
  }
  std::erase_if(bands, [](const Line& band) { return band.bottom - band.top > 5; });
  int widest = 0;
  for (const Line& band : bands) widest = std::max(widest, band.length);
  if (widest == 0) return {false, "no graph frame on the screen"};
  std::vector<Line> lines;
  for (const Line& band : bands) {
    if (band.length * 10 >= widest * 9) lines.push_back(band);
  }
  // The frame's top line is the first with a side going down from its left end (a tool
  // bar's edge has none); the rule starts where it does.
  const auto sideOf = [&](const Line& line) {
    const int x = startOf[static_cast<std::size_t>(line.top)];
    int length = 0;
    while (line.top + length < shot.height && white(shot.at(x, line.top + length))) ++length;
    return length;
  };
  const auto top = std::find_if(lines.begin(), lines.end(), [&](const Line& line) { return sideOf(line) >= 100; });
  if (top == lines.end()) return {false, "no frame line with a side"};
  const Line frameTop = *top;
  const int left = startOf[static_cast<std::size_t>(frameTop.top)];
  const int side = sideOf(frameTop);
  const auto next = std::find_if(top + 1, lines.end(), [&](const Line& line) {
    return std::abs(startOf[static_cast<std::size_t>(line.top)] - left) <= 3;
  });
  if (next == lines.end()) return {false, "no rule under the frame's top line"};
  const Line rule = *next;
  // The rule is 21 of the picture's 200 pixel rows down, 8 to a text row: that gives the
  // text row's height, and the frame's side runs down 24 rows or more of it.
  const double rowHeight = (rule.top - frameTop.top) * 8.0 / 21.0;
  if (rowHeight < 7 || side < 23 * rowHeight - 2) {
    return {false, "the first two lines are " + std::to_string(rule.top - frameTop.top) + " pixels apart, the side " +
                       std::to_string(side) + " pixels long: the frame's top line is not on the screen"};
  }
  int notice = 0;
  for (int y = frameTop.bottom + 2; y < rule.top - 1; ++y) {
    for (int x = left + 2; x < left + widest - 2; ++x) notice += white(shot.at(x, y));
  }
  if (notice < 200) return {false, "no notice between the frame's top line and the rule"};
  // "MINIMUM" in cells 3 to 9 of the bottom row.
  const double cellWidth = widest / 80.0;
  int readings = 0;
  for (int y = frameTop.top + static_cast<int>(24 * rowHeight) + 1;
       y < std::min(shot.height, frameTop.top + static_cast<int>(25 * rowHeight)); ++y) {
    for (int x = left + static_cast<int>(2 * cellWidth); x < left + static_cast<int>(9 * cellWidth); ++x) {
      readings += lit(shot.at(x, y));
    }
  }
  if (readings < 30) return {false, "no readings in the bottom row"};
  return {true, {}};
}

void keep(const Screenshot& shot, const std::string& name) {
  std::ofstream out(name, std::ios::binary);
  out << "P6\n" << shot.width << ' ' << shot.height << "\n255\n";
  for (std::uint32_t rgb : shot.pixels) out << char(rgb >> 16) << char(rgb >> 8 & 0xFF) << char(rgb & 0xFF);
}

// Ends the processes started, last first, however the test ends.
class Processes {
 public:
  ~Processes() {
    for (auto pid = started_.rbegin(); pid != started_.rend(); ++pid) stop(*pid);
  }
  pid_t add(pid_t pid) {
    started_.push_back(pid);
    return pid;
  }

 private:
  std::vector<pid_t> started_;
};

class DesktopTerminal : public ::testing::TestWithParam<Terminal> {};

TEST_P(DesktopTerminal, TheHistoryGraphSitsOnTheTopRowAtExactly25Rows) {
  const Terminal& terminal = GetParam();
  std::vector<std::string> missing;
  for (const std::string& program : terminal.needs) {
    if (!onPath(program)) missing.push_back(program);
  }
  if (!missing.empty()) GTEST_SKIP() << "not installed: " << ::testing::PrintToString(missing) << " (scripts/test installs them)";

  char pattern[] = "/tmp/desktop-e2e-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path folder = pattern;
  const fs::path work = folder / "work";
  fs::create_directories(work);
  writeFile(work / "STATUS", "7,9,0,0,0,0,0\r\n");
  std::string weights;
  for (int i = 0; i < 62; ++i) weights += ".5\r\n";
  writeFile(work / "WEIGHTS", weights);
  for (const char* name : {"GRAPHS2", "GRAPHS3", "GRAPHS4", "ERRFUNC"}) writeFile(work / name, "");
  writeFile(work / "GRAPHS1", "1\r\n1.125\r\n1.375\r\n1.5\r\n1.625\r\n1.875\r\n2\r\n1.5\r\n");
  writeFile(folder / "typist.py", typist);
  // The program starts at once, as from a launcher: a terminal still settling its window
  // (foot under a compositor) is taken at a size it then changes, and the graph must still
  // sit where it belongs.
  const fs::path script = folder / "run.sh";
  writeFile(script, "#!/bin/sh\ncd '" + work.string() + "'\npython3 '" + (folder / "typist.py").string() + "' '" +
                        (folder / "refused").string() + "' '" + (folder / "size").string() +
                        "' &\nexec '" DENDRA_BINARY "'\n");
  fs::permissions(script, fs::perms::owner_all);

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  Processes processes;
  processes.add(spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                             {}, folder / "xvfb.log"));
  ::close(ready[1]);
  std::string display;
  char c;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') display.push_back(c);
  ::close(ready[0]);
  ASSERT_FALSE(display.empty()) << readFile(folder / "xvfb.log");
  display = ":" + display;

  std::vector<std::pair<std::string, std::string>> environment{
      {"DISPLAY", display}, {"HOME", (folder / "home").string()}, {"XDG_CONFIG_HOME", (folder / "home/.config").string()},
      {"XDG_DATA_HOME", (folder / "home/.local/share").string()}, {"XDG_RUNTIME_DIR", (folder / "run").string()},
      {"QT_QPA_PLATFORM", "xcb"}, {"TERM", ""}};
  environment.pop_back();  // each terminal sets its own TERM
  fs::create_directories(folder / "run");
  fs::permissions(folder / "run", fs::perms::owner_all);
  if (terminal.wayland) {
    writeFile(folder / "weston.ini", "[core]\nidle-time=0\n[shell]\nbackground-color=0xff2040a0\npanel-position=none\n");
    processes.add(spawn({"weston", "--backend=x11-backend.so", "--socket=wl-e2e", "--width=1000", "--height=700",
                        "--config=" + (folder / "weston.ini").string()},
                       environment, folder / "weston.log"));
    for (int i = 0; i < 100 && !fs::exists(folder / "run/wl-e2e"); ++i) std::this_thread::sleep_for(100ms);
    environment.emplace_back("WAYLAND_DISPLAY", "wl-e2e");
  }
  processes.add(spawn(terminal.command(folder, script), environment, folder / "terminal.log"));

  std::optional<Screenshot> last;
  Placement placement;
  const auto deadline = Clock::now() + 40s;
  while (Clock::now() < deadline && !fs::exists(folder / "refused")) {
    std::this_thread::sleep_for(500ms);
    const std::string dump = commandOutput("xwd -silent -root -display " + display + " 2>/dev/null");
    if (dump.empty()) continue;
    try {
      last = parseXwd(dump);
    } catch (const std::exception& error) {
      placement = {false, error.what()};
      continue;  // the screen as the server has it before the first window
    }
    placement = placementOf(*last);
    if (placement.right) break;
  }
  const bool refused = fs::exists(folder / "refused");
  const std::string size = readFile(folder / "size");
  std::error_code ignored;
  if (refused) {
    fs::remove_all(folder, ignored);
    GTEST_SKIP() << "this kernel refuses typing into a terminal (TIOCSTI)";
  }
  EXPECT_EQ(size, "25 80\n");
  ASSERT_TRUE(last) << "no screenshot: " << placement.why;
  keep(*last, std::string("dendra_graph_") + terminal.name + ".ppm");
  EXPECT_TRUE(placement.right) << placement.why << "; see dendra_graph_" << terminal.name << ".ppm";
  fs::remove_all(folder, ignored);
}

std::vector<std::string> konsole(const fs::path& folder, const fs::path& script) {
  fs::create_directories(folder / "home/.local/share/konsole");
  fs::create_directories(folder / "home/.config");
  writeFile(folder / "home/.local/share/konsole/e2e.profile",
            "[General]\nName=e2e\nTerminalColumns=80\nTerminalRows=25\nShowTerminalSizeHint=false\n"
            "[Scrolling]\nScrollBarPosition=2\n");
  writeFile(folder / "home/.config/konsolerc", "[Desktop Entry]\nDefaultProfile=e2e.profile\n");
  return {"konsole", "--separate", "--hide-menubar", "--hide-tabbar", "--profile", "e2e", "-e", script.string()};
}

INSTANTIATE_TEST_SUITE_P(
    Sixel, DesktopTerminal,
    ::testing::Values(
        Terminal{"konsole", {"Xvfb", "xwd", "python3", "konsole"}, konsole},
        Terminal{"mlterm", {"Xvfb", "xwd", "python3", "mlterm"},
                 [](const fs::path&, const fs::path& script) {
                   return std::vector<std::string>{"mlterm", "--geometry", "80x25+0+0", "-e", script.string()};
                 }},
        Terminal{"foot", {"Xvfb", "xwd", "python3", "weston", "foot"},
                 [](const fs::path&, const fs::path& script) {
                   return std::vector<std::string>{"foot", "-W", "80x25", script.string()};
                 },
                 true}),
    [](const ::testing::TestParamInfo<Terminal>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace e2e
