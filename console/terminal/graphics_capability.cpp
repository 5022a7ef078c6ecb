#include "console/terminal/graphics_capability.h"

#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "console/terminal/fd_write.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/sixel_encoder.h"

namespace console {

namespace {

// The numbers of "a;b;c"; empty when anything else is in it.
std::vector<int> numbers(std::string_view text) {
  std::vector<int> values{0};
  for (char c : text) {
    if (c == ';') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      values.back() = std::min(values.back() * 10 + (c - '0'), 100'000);
    } else {
      return {};
    }
  }
  return values;
}

// Reads until `done` holds or the time is up.
template <typename Done>
void readReplies(int inputFd, ReplyScanner& scanner, std::chrono::milliseconds patience, Done done) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + patience;
  char buffer[256];
  while (!done()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    pollfd input{inputFd, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (input.revents & POLLIN) == 0) return;
    const ssize_t n = ::read(inputFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    scanner.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

}  // namespace

void ReplyScanner::feed(std::string_view bytes) {
  held_.append(bytes);
  std::size_t at = 0;
  while (at < held_.size()) {
    const std::size_t escape = held_.find('\x1b', at);
    if (escape == std::string::npos) {
      typed_.append(held_, at);
      at = held_.size();
      break;
    }
    typed_.append(held_, at, escape - at);
    at = escape;
    if (at + 1 >= held_.size()) break;  // a lone Esc so far
    if (held_[at + 1] != '[') {
      typed_.push_back('\x1b');
      ++at;
      continue;
    }
    std::size_t end = at + 2;
    while (end < held_.size() && isParameterByte(held_[end])) ++end;
    while (end < held_.size() && isIntermediateByte(held_[end])) ++end;
    if (end >= held_.size()) break;  // unfinished
    const std::string_view parameters(held_.data() + at + 2, end - at - 2);
    if (!isFinalByte(held_[end]) || !takeReply(parameters, held_[end])) typed_.append(held_, at, end + 1 - at);
    at = end + 1;
  }
  held_.erase(0, at);
}

bool ReplyScanner::takeReply(std::string_view parameters, char final) {
  if (final == 'c' && parameters.starts_with('?')) {
    const std::vector<int> values = numbers(parameters.substr(1));
    if (values.empty()) return false;
    report_.answered = true;
    // The first number is the terminal's class; the others are what it offers.
    for (std::size_t i = 1; i < values.size(); ++i) report_.listsSixel = report_.listsSixel || values[i] == 4;
    return true;
  }
  if (final == 't') {
    const std::vector<int> values = numbers(parameters);
    if (values.size() != 3 || values[0] != 6) return false;
    report_.cell = {values[2], values[1]};
    return true;
  }
  if (final == 'S' && parameters.starts_with('?')) {
    const std::vector<int> values = numbers(parameters.substr(1));
    if (values.size() < 2 || (values[0] != 1 && values[0] != 2)) return false;
    if (values[0] == 2 && values[1] == 0 && values.size() == 4) report_.sixelLimit = {values[2], values[3]};
    return true;
  }
  if (final == 'R' && cursorRows_.size() < wantCursor_) {
    const std::vector<int> values = numbers(parameters);
    if (values.size() != 2) return false;
    cursorRows_.push_back(values[0]);
    cursorColumns_.push_back(values[1]);
    return true;
  }
  return false;
}

std::string ReplyScanner::takeTyped(bool finished) {
  if (finished) {
    typed_ += held_;
    held_.clear();
  }
  std::string typed;
  typed.swap(typed_);
  return typed;
}

TerminalReport queryTerminal(int inputFd, int outputFd, const TerminalQuestions& questions, PixelSize windowCell,
                             int rows, std::chrono::milliseconds patience, std::string& typed) {
  ReplyScanner scanner;
  // Answers come in the order asked, and every terminal of the VT100 family answers the
  // device attributes: once they are in, so is whatever else it answers of this round.
  std::string first;
  std::size_t earlierReports = 0;
  if (questions.encoding) {
    // U+FFFD: one column in UTF-8; three printable characters in Latin-1, no control among
    // them. Row 2, so that the report never reads as F3 with a modifier.
    first += "\x1b[2;1H\xef\xbf\xbd\x1b[6n";
    earlierReports = 1;
  }
  if (questions.graphics) first += "\x1b[16t";
  first += "\x1b[c";
  scanner.expectCursorReports(earlierReports);
  writeAll(outputFd, first);
  const auto firstAnswered = [&] { return scanner.attributesSeen() && scanner.cursorRows().size() == earlierReports; };
  readReplies(inputFd, scanner, patience, firstAnswered);
  bool answersDue = !firstAnswered();
  TerminalReport report = scanner.report();
  std::optional<bool> takesUtf8;
  if (earlierReports == 1 && scanner.cursorColumns().size() == 1) takesUtf8 = scanner.cursorColumns()[0] == 2;
  if (questions.graphics && report.answered && (report.listsSixel || questions.askAboutSixel)) {
    // An image one pixel wide and one text row high, made as the real ones are (its
    // last band of six pixel rows may reach into the next text row), first at row 2, then
    // on the bottom line, each followed by the cursor position. Below the first image
    // means the cursor goes below images; above the second means the screen scrolled.
    // The rows are never 1, so a late report cannot read as F3 with a modifier.
    const int cellHeight =
        windowCell.known() ? windowCell.height : report.cell.known() ? report.cell.height : assumedCell.height;
    SixelEncoder encoder;
    const std::string image(encoder.encode(Picture{}, 1, GraphicsScreen::rows * cellHeight, 0, cellHeight));
    std::string asked = "\x1b[?2;4;0S\x1b[2;2H" + image + "\x1b[6n";
    const bool atBottom = rows > 2;
    if (atBottom) asked += "\x1b[" + std::to_string(rows) + ";2H" + image + "\x1b[6n";
    const std::size_t reports = earlierReports + (atBottom ? 2 : 1);
    scanner.expectCursorReports(reports);
    writeAll(outputFd, asked);
    readReplies(inputFd, scanner, patience, [&] { return scanner.cursorRows().size() == reports; });
    answersDue = answersDue || scanner.cursorRows().size() != reports;
    report = scanner.report();
    const std::vector<int>& seen = scanner.cursorRows();
    if (seen.size() == reports) {
      report.scrollsAtBottom = seen[earlierReports] > 2 || (atBottom && seen[earlierReports + 1] < rows);
    }
  }
  if (!questions.graphics) report = TerminalReport{};
  report.takesUtf8 = takesUtf8;
  report.answersDue = answersDue;
  typed += scanner.takeTyped(true);
  return report;
}

std::optional<BlockSet> consoleFontBlocks(int fd) {
  std::vector<unipair> pairs(512);
  for (int attempt = 0; attempt < 3; ++attempt) {
    unimapdesc map{static_cast<unsigned short>(pairs.size()), pairs.data()};
    if (::ioctl(fd, GIO_UNIMAP, &map) == 0) {
      pairs.resize(map.entry_ct);
      return blockSetOf([&pairs](char32_t c) {
        for (const unipair& pair : pairs) {
          if (pair.unicode == c) return true;
        }
        return false;
      });
    }
    if (errno != ENOMEM || map.entry_ct <= pairs.size()) return std::nullopt;
    pairs.resize(map.entry_ct);
  }
  return std::nullopt;
}

GraphicsMode chooseGraphics(GraphicsMode requested, const GraphicsFacts& facts) {
  if (!facts.colour) return GraphicsMode::none;
  const GraphicsMode blocks = facts.utf8 && facts.blocks != BlockSet::none ? GraphicsMode::blocks : GraphicsMode::none;
  switch (requested) {
    case GraphicsMode::none: return GraphicsMode::none;
    case GraphicsMode::sixel: return GraphicsMode::sixel;
    case GraphicsMode::braille: return facts.utf8 ? GraphicsMode::braille : GraphicsMode::none;
    case GraphicsMode::blocks: return blocks;
    case GraphicsMode::automatic: break;
  }
  if (facts.sixelUsable) return GraphicsMode::sixel;
  if (!facts.utf8) return GraphicsMode::none;
  return facts.linuxConsole ? blocks : GraphicsMode::braille;
}

}  // namespace console
