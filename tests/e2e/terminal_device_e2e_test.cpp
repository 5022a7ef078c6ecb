// The terminal device in a real terminal: the probe program draws its test pattern in tmux,
// shows the keys it decodes, and ends in every way a program can end.

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fstream>
#include <string>

#include "console/cp437.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// The PC's own colours, as the video hardware shows them.
constexpr std::array<int, 16> pcRgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The entry of the 256-colour palette (cube and grey ramp, not the themed first 16)
// nearest to a PC colour.
int nearestPaletteEntry(int pc) {
  const int levels[] = {0, 95, 135, 175, 215, 255};
  const int r = pcRgb[static_cast<std::size_t>(pc)] >> 16, g = pcRgb[static_cast<std::size_t>(pc)] >> 8 & 255,
            b = pcRgb[static_cast<std::size_t>(pc)] & 255;
  int best = -1;
  long bestDistance = 0;
  for (int entry = 16; entry < 256; ++entry) {
    int er, eg, eb;
    if (entry < 232) {
      er = levels[(entry - 16) / 36];
      eg = levels[(entry - 16) / 6 % 6];
      eb = levels[(entry - 16) % 6];
    } else {
      er = eg = eb = 8 + 10 * (entry - 232);
    }
    const long distance = long(er - r) * (er - r) + long(eg - g) * (eg - g) + long(eb - b) * (eb - b);
    if (best < 0 || distance < bestDistance) {
      best = entry;
      bestDistance = distance;
    }
  }
  return best;
}

class TerminalProbe : public ::testing::Test {
 protected:
  void startProbe(SessionOptions options = {}) {
    session_ = std::make_unique<TmuxSession>(std::move(options));
    session_->start(TERMINAL_PROBE_BINARY);
    ASSERT_TRUE(session_->waitForText("Terminal probe")) << session_->dump();
  }
  TmuxSession& session() { return *session_; }

  std::unique_ptr<TmuxSession> session_;
};

TEST_F(TerminalProbe, ShowsEveryCodePage437Glyph) {
  startProbe();
  const PaneCapture pane = session().capture();
  EXPECT_EQ(pane.text(3, 1, 11), "┌─┬─┐ ╔═╦═╗");
  EXPECT_EQ(pane.text(4, 1, 11), "├─┼─┤ ╠═╬═╣");
  EXPECT_EQ(pane.text(5, 1, 11), "└─┴─┘ ╚═╩═╝");
  for (int code = 0; code < 256; ++code) {
    const std::string expected =
        code == 0 ? " " : console::unicodeToUtf8(console::cp437ToUnicode(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(pane.at(7 + code / 64, 1 + code % 64).glyph, expected) << "code " << code;
  }
  // A few read against the code page itself, not the table.
  EXPECT_EQ(pane.at(7, 2).glyph, "☺");
  EXPECT_EQ(pane.at(7, 17).glyph, "►");
  EXPECT_EQ(pane.at(8, 64).glyph, "⌂");
  EXPECT_EQ(pane.at(9, 1 + 0x0F).glyph, "Å");
  EXPECT_EQ(pane.at(10, 1 + 0x2B).glyph, "δ");
  EXPECT_EQ(pane.at(10, 1 + 0x38).glyph, "°");
  EXPECT_EQ(pane.at(10, 1 + 0x3E).glyph, "■");
}

TEST_F(TerminalProbe, ShowsThePcColoursAsFixedPaletteEntriesWithBlink) {
  startProbe();
  const PaneCapture pane = session().capture();
  const int backgrounds[] = {0, 1, 4, 7};
  for (int i = 0; i < 4; ++i) {
    for (int f = 0; f < 16; ++f) {
      const Cell& cell = pane.at(12 + i, 1 + f);
      EXPECT_EQ(cell.foreground, Colour::indexed(nearestPaletteEntry(f)))
          << "foreground " << f << " on " << backgrounds[i] << ": " << describe(cell.foreground);
      EXPECT_EQ(cell.background, Colour::indexed(nearestPaletteEntry(backgrounds[i])))
          << "foreground " << f << " on " << backgrounds[i] << ": " << describe(cell.background);
      EXPECT_FALSE(cell.bold || cell.blink);
    }
  }
  EXPECT_TRUE(pane.at(17, 1).blink);
  EXPECT_TRUE(pane.at(17, 5).blink);
  EXPECT_EQ(pane.at(17, 1).foreground, Colour::indexed(nearestPaletteEntry(14)));
  EXPECT_FALSE(pane.at(17, 6).blink);
  EXPECT_FALSE(pane.at(17, 7).blink);
  EXPECT_TRUE(session().modes().alternateScreen);
  EXPECT_FALSE(session().modes().cursorVisible);
}

TEST_F(TerminalProbe, EightColourTerminalShowsBrightColoursByBold) {
  SessionOptions options;
  options.terminal = "xterm";  // 8 colours, 64 pairs
  startProbe(options);
  const PaneCapture pane = session().capture();
  // PC colour order is blue, green, cyan, red, ...; the terminal's is red, green, yellow, blue.
  const int ansi[] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int f = 0; f < 16; ++f) {
    const Cell& cell = pane.at(13, 1 + f);  // on PC blue
    EXPECT_EQ(cell.foreground, Colour::indexed(ansi[f % 8])) << "foreground " << f;
    EXPECT_EQ(cell.background, Colour::indexed(4)) << "foreground " << f;
    EXPECT_EQ(cell.bold, f >= 8) << "foreground " << f;
  }
  // White on black is pinned, not left to the terminal's theme.
  EXPECT_EQ(pane.at(12, 8).foreground, Colour::indexed(7));
  EXPECT_EQ(pane.at(12, 8).background, Colour::indexed(0));
  EXPECT_TRUE(pane.at(17, 1).blink);
}

TEST_F(TerminalProbe, TerminalWithoutColoursStaysReadable) {
  SessionOptions options;
  options.terminal = "vt220";
  startProbe(options);
  const PaneCapture pane = session().capture();
  EXPECT_EQ(pane.text(3, 1, 11), "┌─┬─┐ ╔═╦═╗");
  EXPECT_TRUE(pane.at(1, 1).reverse);   // light on blue
  EXPECT_FALSE(pane.at(12, 8).reverse);  // white on black
  EXPECT_TRUE(pane.at(12, 16).bold);     // bright white
  EXPECT_TRUE(pane.at(17, 1).blink);
  EXPECT_EQ(pane.at(12, 1).foreground, Colour{});
}

TEST_F(TerminalProbe, NonUtf8LocaleStillShowsTheGlyphs) {
  SessionOptions options;
  options.environment = {{"LC_ALL", "C"}, {"LANG", "C"}};
  startProbe(options);
  EXPECT_EQ(session().capture().text(3, 1, 11), "┌─┬─┐ ╔═╦═╗");
}

TEST_F(TerminalProbe, DecodesKeysToPcCodes) {
  startProbe();
  struct Case {
    const char* key;
    const char* shown;
  };
  const Case cases[] = {
      {"F1", "extended 59"},    {"F2", "extended 60"},    {"F5", "extended 63"},   {"F10", "extended 68"},
      {"Up", "extended 72"},    {"Down", "extended 80"},  {"Left", "extended 75"}, {"Right", "extended 77"},
      {"Home", "extended 71"},  {"End", "extended 79"},   {"PPage", "extended 73"}, {"NPage", "extended 81"},
      {"IC", "extended 82"},    {"DC", "extended 83"},    {"Enter", "ordinary 13"}, {"Escape", "ordinary 27"},
      {"M-1", "extended 59"},   {"M-4", "extended 62"},   {"M-0", "extended 68"},  {"x", "ordinary 120"},
      {"Escape", "ordinary 27"}, {"X", "ordinary 88"},
  };
  int count = 0;
  for (const Case& c : cases) {
    session().sendKeys({c.key});
    const std::string expected = std::string("Key: ") + c.shown + " (" + std::to_string(++count) + ")";
    EXPECT_TRUE(session().waitForText(expected)) << c.key << " should show \"" << expected << "\"\n"
                                                 << session().dump();
  }
}

TEST_F(TerminalProbe, WrongTerminalTypeStillDecodesFunctionKeysAndArrows) {
  SessionOptions options;
  options.terminal = "linux";  // expects ESC [ [ A for F1; tmux sends the xterm forms
  startProbe(options);
  int count = 0;
  for (const auto& [key, shown] : {std::pair{"F1", "extended 59"}, std::pair{"F4", "extended 62"},
                                   std::pair{"F5", "extended 63"}, std::pair{"Up", "extended 72"}}) {
    session().sendKeys({key});
    const std::string expected = std::string("Key: ") + shown + " (" + std::to_string(++count) + ")";
    EXPECT_TRUE(session().waitForText(expected)) << key << "\n" << session().dump();
  }
}

TEST_F(TerminalProbe, GivesTheTerminalBackOnEveryWayOut) {
  struct Way {
    const char* name;
    const char* key;  // typed, or nullptr to send `signal` from outside
    int signal;
    int status;
  };
  const Way ways[] = {
      {"quit", "q", 0, 0},
      {"crash", "s", 0, 128 + SIGSEGV},
      {"abort", "a", 0, 128 + SIGABRT},
      {"hang-up", nullptr, SIGHUP, 128 + SIGHUP},
      {"terminate", nullptr, SIGTERM, 128 + SIGTERM},
      {"quit signal", nullptr, SIGQUIT, 128 + SIGQUIT},
      {"interrupt key", "C-c", 0, 128 + SIGINT},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    startProbe();
    ASSERT_TRUE(session().modes().alternateScreen);
    if (way.key != nullptr) {
      session().sendKeys({way.key});
    } else {
      session().signalProgram(way.signal);
    }
    EXPECT_EQ(session().waitForExit(), way.status) << session().dump();
    const TerminalModes modes = session().modes();
    EXPECT_FALSE(modes.alternateScreen);
    EXPECT_TRUE(modes.cursorVisible);
    // The shell's own line again: keys echo as typed text, not as raw sequences.
    EXPECT_EQ(session().display("#{keypad_cursor_flag}"), "0");
  }
}

TEST_F(TerminalProbe, FailureReportWaitsForAKeyOnTheNormalScreen) {
  startProbe();
  session().sendKeys({"f"});
  ASSERT_TRUE(session().waitForText("Hit any key to return to system")) << session().dump();
  const PaneCapture pane = session().capture();
  const auto report = pane.find("Probe failure ─ report");
  ASSERT_TRUE(report.has_value()) << session().dump();
  EXPECT_EQ(pane.text(report->first + 1, 1, 12), "in the probe");
  EXPECT_EQ(pane.text(report->first + 2, 1, 31), "Hit any key to return to system");
  EXPECT_FALSE(session().modes().alternateScreen);
  EXPECT_FALSE(session().exited());
  session().sendKeys({"F1"});
  EXPECT_EQ(session().waitForExit(), 3);
  EXPECT_TRUE(session().modes().cursorVisible);
}

TEST_F(TerminalProbe, SmallTerminalShowsTheNeededSizeAndResumesCentred) {
  startProbe();
  session().resize(60, 20);
  EXPECT_TRUE(session().waitForText("Terminal too small: 60 x 20")) << session().dump();
  EXPECT_TRUE(session().waitForText("Make it at least 80 x 25"));
  // Keys still count while the notice stands; nothing of the screen is lost.
  session().sendKeys({"F2"});
  ASSERT_TRUE(session().waitForExit(std::chrono::milliseconds(300)) == std::nullopt);
  EXPECT_TRUE(session().capture().contains("Terminal too small"));

  session().resize(100, 30);
  ASSERT_TRUE(session().waitForText("Key: extended 60 (1)")) << session().dump();
  const PaneCapture pane = session().capture();
  EXPECT_EQ(pane.find("Terminal probe"), (std::pair{3, 11}));
  EXPECT_EQ(pane.text(5, 11, 21), "┌─┬─┐ ╔═╦═╗");
  EXPECT_FALSE(pane.contains("too small"));
  // The surround is in the border colour (PC blue), the screen itself on black.
  const Colour blue = Colour::indexed(nearestPaletteEntry(1));
  EXPECT_EQ(pane.at(1, 1).background, blue);
  EXPECT_EQ(pane.at(30, 100).background, blue);
  EXPECT_EQ(pane.at(15, 10).background, blue);
  EXPECT_EQ(pane.at(15, 91).background, blue);
  EXPECT_EQ(pane.at(15, 90).background, Colour::indexed(nearestPaletteEntry(0)));
  EXPECT_EQ(pane.at(27, 50).background, Colour::indexed(nearestPaletteEntry(0)));
  EXPECT_EQ(pane.at(28, 50).background, blue);
}

// While a loop holds them, an interrupt, a termination request or a hang-up lets the loop
// finish its work; then the program ends as the signal would, the terminal given back.
TEST_F(TerminalProbe, HeldEndingSignalsLetTheWorkFinishThenEndAsTheSignal) {
  for (const EndingWay& way : heldEndingWays) {
    SCOPED_TRACE(way.name);
    startProbe();
    session().sendKeys({"w"});
    ASSERT_TRUE(session().waitForText("Working")) << session().dump();
    session().deliver(way);
    EXPECT_EQ(session().waitForExit(), 128 + way.signal) << session().dump();
    std::ifstream finished(session().folder() / "finished");
    int kept = 0;
    finished >> kept;
    EXPECT_EQ(kept, way.signal);
    EXPECT_FALSE(session().modes().alternateScreen);
    EXPECT_TRUE(session().modes().cursorVisible);
  }
}

// Ctrl-S is a key like any other, not flow control that freezes the screen.
TEST_F(TerminalProbe, ControlSIsAKey) {
  startProbe();
  session().sendKeys({"C-s"});
  EXPECT_TRUE(session().waitForText("Key: ordinary 19 (1)")) << session().dump();
  session().sendKeys({"F1"});
  EXPECT_TRUE(session().waitForText("Key: extended 59 (2)")) << session().dump();
}

char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// Ctrl-Z gives the shell its terminal back; fg takes it again with keypad mode on and the
// whole screen repainted.
TEST_F(TerminalProbe, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  SessionOptions options;
  options.jobControl = true;
  startProbe(options);
  ASSERT_EQ(session().display("#{keypad_cursor_flag}"), "1");
  const pid_t pid = session().programPid();
  ASSERT_GT(pid, 0);
  session().sendKeys({"C-z"});
  ASSERT_TRUE(session().waitUntil([&](const PaneCapture&) { return processState(pid) == 'T'; }))
      << session().dump();
  EXPECT_FALSE(session().modes().alternateScreen);
  EXPECT_TRUE(session().modes().cursorVisible);
  EXPECT_EQ(session().display("#{keypad_cursor_flag}"), "0");

  ASSERT_TRUE(session().waitUntil([&](const PaneCapture& pane) {
    return processState(pid) != 'T' && session().modes().alternateScreen && pane.contains("Terminal probe");
  })) << session().dump();
  EXPECT_FALSE(session().modes().cursorVisible);
  EXPECT_EQ(session().display("#{keypad_cursor_flag}"), "1");
  EXPECT_EQ(session().capture().text(3, 1, 11), "┌─┬─┐ ╔═╦═╗");
  session().sendKeys({"Up"});
  EXPECT_TRUE(session().waitForText("Key: extended 72 (1)")) << session().dump();
}

// Without a shell's job control nothing can stop the program or bring it back: Ctrl-Z
// leaves it where it was, still in charge of the terminal.
TEST_F(TerminalProbe, StopWithoutJobControlKeepsTheTerminal) {
  startProbe();
  session().sendKeys({"C-z"});
  session().sendKeys({"Up"});
  ASSERT_TRUE(session().waitForText("Key: extended 72 (1)")) << session().dump();
  EXPECT_TRUE(session().modes().alternateScreen);
  EXPECT_EQ(session().display("#{keypad_cursor_flag}"), "1");
  EXPECT_TRUE(session().capture().contains("Terminal probe"));
}

}  // namespace
}  // namespace e2e
