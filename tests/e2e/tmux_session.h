#pragma once
// Runs a program in a real terminal for end-to-end tests: a fresh tmux server of its own
// (own socket), one pane of the given size, a temporary working folder, keys typed with
// send-keys, the pane read back as cells, the exit status and the terminal's modes.
// Everything is removed again when the session ends.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pane_capture.h"

namespace e2e {

using namespace std::chrono_literals;

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  std::string terminal = "tmux-256color";  // TERM inside the pane
  // Extra environment of the program, e.g. {"LC_ALL", "C"}.
  std::vector<std::pair<std::string, std::string>> environment;
  // How long the waits wait by default; generous for sanitizer builds.
  std::chrono::milliseconds timeout = 10s;
  // The program as a job of a shell with job control: its own process group in the
  // foreground; when it stops, the shell waits two seconds and brings it back with fg.
  bool jobControl = false;
};

// The modes that show whether a program gave the terminal back.
struct TerminalModes {
  bool alternateScreen;
  bool cursorVisible;
};

// An ending signal as it reaches a program: typed at the terminal (`key`, a tmux key name)
// or sent from outside (`key` null).
struct EndingWay {
  const char* name;
  const char* key;
  int signal;
};
// The three that a working loop holds: interrupt, termination request, hang-up.
extern const EndingWay heldEndingWays[3];

class TmuxSession {
 public:
  explicit TmuxSession(SessionOptions options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The program's working folder, there before start() to put files in.
  const std::filesystem::path& folder() const { return folder_; }

  // Starts `binary` with `arguments` in the folder. Throws when tmux cannot start it.
  void start(const std::string& binary, const std::vector<std::string>& arguments = {});

  // Keys by tmux's names: "F1", "Up", "Escape", "Enter", "M-1", "C-c", or single characters.
  void sendKeys(const std::vector<std::string>& keys);
  // Text typed as it stands, no key names.
  void sendText(std::string_view text);

  // From now on every byte the program sends to its terminal is appended to `file`, for
  // what the pane shows too briefly to be captured.
  void recordOutput(const std::filesystem::path& file);

  PaneCapture capture();
  // Polls the pane about every 50 ms until `text` stands on it; false on timeout.
  bool waitForText(std::string_view text, std::optional<std::chrono::milliseconds> timeout = {});
  bool waitUntil(const std::function<bool(const PaneCapture&)>& done,
                 std::optional<std::chrono::milliseconds> timeout = {});
  // Waits until `text` is no longer on the pane.
  bool waitForTextGone(std::string_view text, std::optional<std::chrono::milliseconds> timeout = {});

  // The program's exit status as a shell reports it (128 + n when killed by signal n);
  // empty while it runs past the timeout.
  std::optional<int> waitForExit(std::optional<std::chrono::milliseconds> timeout = {});
  bool exited() const;

  // The program's process id (0 once it has ended).
  pid_t programPid();
  void signalProgram(int signal);
  void deliver(const EndingWay& way);

  TerminalModes modes();
  // A tmux format evaluated for the pane, e.g. "#{pane_width}".
  std::string display(std::string_view format);
  void resize(int columns, int rows);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Everything the pane showed, for a failing test's message.
  std::string dump();

 private:
  std::string tmux(std::vector<std::string> arguments, bool mustSucceed = true);

  SessionOptions options_;
  std::filesystem::path base_;
  std::filesystem::path folder_;
  std::filesystem::path statusFile_;
  std::string socket_;
  int columns_;
  int rows_;
  bool started_ = false;
};

}  // namespace e2e
