#pragma once
// A pseudo-terminal for tests and benchmarks of the terminal device: the device gets the
// slave side; a thread keeps draining the master side so presenting never blocks.

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace console::test_support {

class PtyPair {
 public:
  // The pixel size is what the window size ioctl tells besides rows and columns.
  PtyPair(int rows, int columns, int pixelWidth = 0, int pixelHeight = 0) {
    const winsize size = windowSize(rows, columns, pixelWidth, pixelHeight);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    reader_ = std::thread([this] { drain(); });
  }
  ~PtyPair() {
    stop_ = true;
    ::close(slave_);
    reader_.join();
    ::close(master_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int slave() const { return slave_; }

  // From now on, each time the device sends `question`, the next of `replies` is typed
  // back (the last one again once they run out), as a terminal answers its queries. Set
  // before the device is opened.
  void answer(std::string question, std::vector<std::string> replies) {
    answers_.push_back({std::move(question), std::move(replies), 0});
  }

  // A new window size; the caller then raises SIGWINCH, as the terminal's kernel would.
  void resize(int rows, int columns, int pixelWidth = 0, int pixelHeight = 0) {
    const winsize size = windowSize(rows, columns, pixelWidth, pixelHeight);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // Types bytes at the terminal.
  void type(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write to pty failed");
    }
  }

  // What the device sent, once it has been quiet for `quiet`; the bytes are taken.
  std::string take(std::chrono::milliseconds quiet = std::chrono::milliseconds(40)) {
    std::unique_lock lock(mutex_);
    for (;;) {
      const std::size_t seen = output_.size();
      changed_.wait_for(lock, quiet);
      if (output_.size() == seen) break;
    }
    return std::exchange(output_, {});
  }

  // Bytes sent so far, without waiting; the count is reset.
  std::size_t takeCount() {
    std::lock_guard lock(mutex_);
    return std::exchange(count_, 0);
  }
  void keepNoText() { keepText_ = false; }
  // A reader that stops reading (the terminal busy, a paused ssh) and then carries on.
  void stall(bool stalled) { stalled_ = stalled; }

 private:
  static winsize windowSize(int rows, int columns, int pixelWidth, int pixelHeight) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_xpixel = static_cast<unsigned short>(pixelWidth);
    size.ws_ypixel = static_cast<unsigned short>(pixelHeight);
    return size;
  }

  void drain() {
    char buffer[8192];
    while (!stop_) {
      if (stalled_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 20) <= 0) continue;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        if (stop_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      std::lock_guard lock(mutex_);
      if (keepText_) output_.append(buffer, static_cast<std::size_t>(n));
      count_ += static_cast<std::size_t>(n);
      if (!answers_.empty()) {
        // A question may arrive split over two reads.
        recent_.append(buffer, static_cast<std::size_t>(n));
        // A terminal answers in the order it was asked, whatever the order of the table.
        std::vector<std::pair<std::size_t, Answer*>> asked;
        for (Answer& answer : answers_) {
          for (std::size_t at = recent_.find(answer.question); at != std::string::npos;
               at = recent_.find(answer.question, at + 1)) {
            asked.emplace_back(at, &answer);
          }
        }
        std::sort(asked.begin(), asked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::size_t answered = 0;
        for (const auto& [at, answer] : asked) {
          type(answer->replies[std::min(answer->used++, answer->replies.size() - 1)]);
          answered = std::max(answered, at + answer->question.size());
        }
        recent_.erase(0, answered);
        if (recent_.size() > 16) recent_.erase(0, recent_.size() - 16);
      }
      changed_.notify_all();
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> keepText_{true};
  std::atomic<bool> stalled_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  std::string recent_;
  struct Answer {
    std::string question;
    std::vector<std::string> replies;
    std::size_t used;
  };
  std::vector<Answer> answers_;
  std::size_t count_ = 0;
  std::thread reader_;
};

}  // namespace console::test_support
