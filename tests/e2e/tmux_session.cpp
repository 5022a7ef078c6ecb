#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

constexpr auto pollInterval = 50ms;

struct Result {
  int status;
  std::string output;
};

// Runs a program without a shell and collects its standard output.
Result run(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  // The server and its panes read UTF-8 whatever the caller's locale.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("LC_ALL=") || entry.starts_with("TMUX=") || entry.starts_with("TMUX_PANE=")) continue;
    environment.emplace_back(entry);
  }
  environment.emplace_back("LC_ALL=C.UTF-8");
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot run " + argv[0]);
  }
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::filesystem::path makeTemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/e2e-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

std::string uniqueSocket() {
  static std::atomic<int> counter{0};
  return "e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

TmuxSession::TmuxSession(SessionOptions options)
    : options_(std::move(options)), columns_(options_.columns), rows_(options_.rows) {
  base_ = makeTemporaryFolder();
  folder_ = base_ / "work";
  statusFile_ = base_ / "status";
  std::filesystem::create_directory(folder_);
  socket_ = uniqueSocket();
  std::ofstream config(base_ / "tmux.conf");
  config << "set -g status off\n"
         << "set -g default-terminal \"" << options_.terminal << "\"\n"
         << "set -g escape-time 10\n"
         << "set -g history-limit 100\n"
         << "set -g exit-empty off\n";
}

TmuxSession::~TmuxSession() {
  try {
    if (started_) tmux({"kill-server"}, false);
  } catch (...) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(base_, ignored);
}

std::string TmuxSession::tmux(std::vector<std::string> arguments, bool mustSucceed) {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", (base_ / "tmux.conf").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const Result result = run(argv);
  if (mustSucceed && result.status != 0) {
    std::string command;
    for (const auto& a : arguments) command += " " + a;
    throw std::runtime_error("tmux" + command + " failed with status " + std::to_string(result.status));
  }
  return result.output;
}

void TmuxSession::start(const std::string& binary, const std::vector<std::string>& arguments) {
  if (started_) throw std::logic_error("session already started");
  // A shell waits for the program, writes its status, then keeps the pane (and what the
  // program left on it) alive until the session ends.
  const std::string run = options_.jobControl
                              ? "set -m; \"$@\"; st=$?; if [ $st = 148 ]; then sleep 2; fg >/dev/null; st=$?; fi; "
                              : "\"$@\"; st=$?; ";
  const std::string script = "trap : INT QUIT; s=\"$1\"; shift; " + run +
                             "echo $st > \"$s.new\"; mv \"$s.new\" \"$s\"; exec sleep 86400";
  std::vector<std::string> command = {"new-session", "-d", "-s", "e2e", "-x", std::to_string(columns_),
                                      "-y", std::to_string(rows_), "-c", folder_.string()};
  for (const auto& [name, value] : options_.environment) {
    command.push_back("-e");
    command.push_back(name + "=" + value);
  }
  for (const std::string& part : {std::string("sh"), std::string("-c"), script, std::string("sh"),
                                  statusFile_.string(), binary}) {
    command.push_back(part);
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  tmux(command);
  started_ = true;
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> command = {"send-keys", "-t", "e2e"};
  command.insert(command.end(), keys.begin(), keys.end());
  tmux(command);
}

void TmuxSession::sendText(std::string_view text) { tmux({"send-keys", "-t", "e2e", "-l", std::string(text)}); }

void TmuxSession::recordOutput(const std::filesystem::path& file) {
  tmux({"pipe-pane", "-O", "-t", "e2e", "exec cat >> '" + file.string() + "'"});
}

PaneCapture TmuxSession::capture() {
  return parseCapture(tmux({"capture-pane", "-p", "-e", "-N", "-t", "e2e"}), rows_, columns_);
}

bool TmuxSession::waitUntil(const std::function<bool(const PaneCapture&)>& done,
                            std::optional<std::chrono::milliseconds> timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(options_.timeout);
  for (;;) {
    if (done(capture())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pollInterval);
  }
}

bool TmuxSession::waitForText(std::string_view text, std::optional<std::chrono::milliseconds> timeout) {
  return waitUntil([text](const PaneCapture& pane) { return pane.contains(text); }, timeout);
}

bool TmuxSession::waitForTextGone(std::string_view text, std::optional<std::chrono::milliseconds> timeout) {
  return waitUntil([text](const PaneCapture& pane) { return !pane.contains(text); }, timeout);
}

bool TmuxSession::exited() const { return std::filesystem::exists(statusFile_); }

std::optional<int> TmuxSession::waitForExit(std::optional<std::chrono::milliseconds> timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(options_.timeout);
  while (!exited()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(pollInterval);
  }
  std::ifstream in(statusFile_);
  int status = -1;
  in >> status;
  return status;
}

pid_t TmuxSession::programPid() {
  const std::string shell = trimmed(display("#{pane_pid}"));
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  pid_t pid = 0;
  children >> pid;
  if (exited()) return 0;
  return pid;
}

const EndingWay heldEndingWays[3] = {{"Ctrl-C", "C-c", SIGINT}, {"terminate", nullptr, SIGTERM},
                                     {"hang-up", nullptr, SIGHUP}};

void TmuxSession::deliver(const EndingWay& way) {
  if (way.key != nullptr) {
    sendKeys({way.key});
  } else {
    signalProgram(way.signal);
  }
}

void TmuxSession::signalProgram(int signal) {
  const pid_t pid = programPid();
  if (pid <= 0) throw std::runtime_error("the program is not running");
  ::kill(pid, signal);
}

std::string TmuxSession::display(std::string_view format) {
  return trimmed(tmux({"display-message", "-p", "-t", "e2e", std::string(format)}));
}

TerminalModes TmuxSession::modes() {
  const std::string flags = display("#{alternate_on}#{cursor_flag}");
  return {flags.size() > 0 && flags[0] == '1', flags.size() > 1 && flags[1] == '1'};
}

void TmuxSession::resize(int columns, int rows) {
  tmux({"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  columns_ = columns;
  rows_ = rows;
}

std::string TmuxSession::dump() {
  try {
    return capture().text();
  } catch (const std::exception& e) {
    return std::string("(no capture: ") + e.what() + ")";
  }
}

}  // namespace e2e
