#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/cp437.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;

const Clock::time_point t0{};

std::string show(const Key& key) {
  if (key.empty()) return "none";
  return (key.isExtended() ? "extended " : "ordinary ") + std::to_string(key.code);
}

// Everything the bytes decode to once the Esc delay has long passed.
std::vector<std::string> decodeAll(KeyDecoder& decoder, std::string_view bytes) {
  decoder.feed(bytes, t0);
  std::vector<std::string> keys;
  for (Key key = decoder.next(t0 + 1s); !key.empty(); key = decoder.next(t0 + 1s)) keys.push_back(show(key));
  return keys;
}

TEST(KeyDecoder, ReadsTheSequencesOfCommonTerminals) {
  struct Case {
    const char* bytes;
    const char* key;
  };
  const Case cases[] = {
      // xterm and its kin, normal and application cursor mode
      {"\x1bOP", "extended 59"}, {"\x1bOQ", "extended 60"}, {"\x1bOR", "extended 61"}, {"\x1bOS", "extended 62"},
      {"\x1b[15~", "extended 63"}, {"\x1b[17~", "extended 64"}, {"\x1b[21~", "extended 68"},
      {"\x1b[A", "extended 72"}, {"\x1b[B", "extended 80"}, {"\x1b[D", "extended 75"}, {"\x1b[C", "extended 77"},
      {"\x1bOA", "extended 72"}, {"\x1bOD", "extended 75"}, {"\x1b[H", "extended 71"}, {"\x1b[F", "extended 79"},
      {"\x1b[5~", "extended 73"}, {"\x1b[6~", "extended 81"}, {"\x1b[2~", "extended 82"}, {"\x1b[3~", "extended 83"},
      // VT220 and rxvt F1 to F5, Home and End
      {"\x1b[11~", "extended 59"}, {"\x1b[12~", "extended 60"}, {"\x1b[14~", "extended 62"},
      {"\x1b[1~", "extended 71"}, {"\x1b[4~", "extended 79"}, {"\x1b[7~", "extended 71"}, {"\x1b[8~", "extended 79"},
      // the Linux console
      {"\x1b[[A", "extended 59"}, {"\x1b[[E", "extended 63"},
      // with modifiers, the key itself still counts
      {"\x1b[1;5A", "extended 72"}, {"\x1b[1;2P", "extended 59"}, {"\x1b[15;2~", "extended 63"},
      // keypad in application mode
      {"\x1bOM", "ordinary 13"}, {"\x1bOp", "ordinary 48"}, {"\x1bOy", "ordinary 57"},
      // Alt+1 .. Alt+0 for F1 .. F10, Alt+letter as the PC reports it
      {"\x1b" "1", "extended 59"}, {"\x1b" "9", "extended 67"}, {"\x1b" "0", "extended 68"},
      {"\x1bx", "extended 45"}, {"\x1bQ", "extended 16"},
      // ordinary keys
      {"\r", "ordinary 13"}, {"a", "ordinary 97"}, {"\x7f", "ordinary 8"}, {"\t", "ordinary 9"},
      {"\xc3\xa9", "ordinary 130"},      // é
      {"\xe2\x95\x94", "ordinary 201"},  // ╔
      {"\xc2\xa0", "ordinary 255"},      // no-break space
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(decodeAll(decoder, c.bytes), std::vector<std::string>{c.key}) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheDelayThenIsTheEscapeKey) {
  KeyDecoder decoder(50ms);
  decoder.feed("\x1b", t0);
  EXPECT_TRUE(decoder.next(t0).empty());
  EXPECT_TRUE(decoder.next(t0 + 49ms).empty());
  EXPECT_EQ(decoder.deadline(), t0 + 50ms);
  EXPECT_EQ(decoder.next(t0 + 50ms), Key::ordinary(27));
  EXPECT_TRUE(decoder.next(t0 + 50ms).empty());
  EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder(50ms);
  decoder.feed("\x1b[1", t0);
  EXPECT_TRUE(decoder.next(t0 + 10ms).empty());
  decoder.feed("5~", t0 + 30ms);
  // The delay counts from the last byte, so the sequence completes.
  EXPECT_EQ(decoder.next(t0 + 60ms), Key::extended(63));
  decoder.feed("\xe2\x95", t0 + 100ms);
  EXPECT_TRUE(decoder.next(t0 + 100ms).empty());
  decoder.feed("\x90", t0 + 101ms);
  EXPECT_EQ(decoder.next(t0 + 101ms), Key::ordinary(0xCD));
}

TEST(KeyDecoder, KeysInOneReadComeOutInOrder) {
  KeyDecoder decoder;
  EXPECT_EQ(decodeAll(decoder, "q\x1bOP\x1b[Ax\r"),
            (std::vector<std::string>{"ordinary 113", "extended 59", "extended 72", "ordinary 120", "ordinary 13"}));
  EXPECT_EQ(decodeAll(decoder, "\x1b\x1b"), (std::vector<std::string>{"ordinary 27", "ordinary 27"}));
  // Esc then a character with no Alt meaning: both keys.
  EXPECT_EQ(decodeAll(decoder, "\x1b+"), (std::vector<std::string>{"ordinary 27", "ordinary 43"}));
}

// A program without F-keys: Esc typed or pasted just before a key must not swallow it.
TEST(KeyDecoder, EscapeBeforeAKeyIsTwoKeysWhenAltKeysAreOff) {
  struct Case {
    const char* bytes;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"\x1b" "5", {"ordinary 27", "ordinary 53"}},
      {"\x1b" "0", {"ordinary 27", "ordinary 48"}},
      {"\x1bx", {"ordinary 27", "ordinary 120"}},
      {"\x1bQ", {"ordinary 27", "ordinary 81"}},
      {"\x1b\x1b" "2", {"ordinary 27", "ordinary 27", "ordinary 50"}},
      // real sequences stay one key each
      {"\x1b[A", {"extended 72"}}, {"\x1bOP", {"extended 59"}}, {"\x1bOq", {"ordinary 49"}},
      {"\x1b[15~9", {"extended 63", "ordinary 57"}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(50ms, EscapePrefix::twoKeys);
    EXPECT_EQ(decodeAll(decoder, c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }

  // Both keys come as soon as the second byte is there, with no wait for the Esc delay,
  // whether they arrive together or the digit a moment later.
  KeyDecoder decoder(50ms, EscapePrefix::twoKeys);
  decoder.feed("\x1b" "7", t0);
  EXPECT_EQ(decoder.next(t0), Key::ordinary(27));
  EXPECT_EQ(decoder.next(t0), Key::ordinary('7'));
  decoder.feed("\x1b", t0 + 1s);
  EXPECT_TRUE(decoder.next(t0 + 1s + 10ms).empty());
  decoder.feed("3", t0 + 1s + 20ms);
  EXPECT_EQ(decoder.next(t0 + 1s + 20ms), Key::ordinary(27));
  EXPECT_EQ(decoder.next(t0 + 1s + 20ms), Key::ordinary('3'));
  // A lone Esc still waits for the delay.
  decoder.feed("\x1b", t0 + 2s);
  EXPECT_TRUE(decoder.next(t0 + 2s + 49ms).empty());
  EXPECT_EQ(decoder.next(t0 + 2s + 50ms), Key::ordinary(27));

  // With Alt keys on, the same quick pair is the one F-key.
  KeyDecoder withAlt(50ms, EscapePrefix::altKeys);
  withAlt.feed("\x1b" "5", t0);
  EXPECT_EQ(withAlt.next(t0), Key::extended(63));
  EXPECT_TRUE(withAlt.next(t0).empty());
}

TEST(KeyDecoder, DropsWhatFormsNoKey) {
  KeyDecoder decoder;
  // Unknown CSI sequences (focus, mouse reports, ctrl-page) are swallowed whole.
  EXPECT_EQ(decodeAll(decoder, "\x1b[I\x1b[<0;3;4M\x1b[5;5~a"),
            (std::vector<std::string>{"extended 73", "ordinary 97"}));
  // Broken or unmappable UTF-8, stray continuation bytes.
  EXPECT_EQ(decodeAll(decoder, "\xe2\x28x\x80\xff\xe4\xb8\xadz"),
            (std::vector<std::string>{"ordinary 40", "ordinary 120", "ordinary 122"}));
  // An incomplete sequence given up: the Esc, then what followed it.
  decoder.feed("\x1b[", t0);
  EXPECT_EQ(decoder.next(t0 + 1s), Key::ordinary(27));
  EXPECT_EQ(decoder.next(t0 + 1s), Key::ordinary('['));
}

// Each length class, valid and refused: a refused form is no key (least of all the
// character its bits would spell), and the 'x' after it still is one.
TEST(KeyDecoder, RefusesWhatRfc3629ForbidsInEveryLengthClass) {
  struct Case {
    const char* bytes;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> onlyX{"ordinary 120"};
  const Case cases[] = {
      {"\xc3\xa9x", {"ordinary 130", "ordinary 120"}},      // two bytes, é
      {"\xc0\x81x", onlyX},                                  // two bytes, overlong 'A'
      {"\xc1\xbfx", onlyX},                                  // two bytes, overlong DEL
      {"\xe0\xa0\x80x", onlyX},                              // three bytes from E0: U+0800, not in the code page
      {"\xe0\xa4\x81x", onlyX},                              // U+0901: not a blank read as two bytes
      {"\xe2\x95\x94x", {"ordinary 201", "ordinary 120"}},  // three bytes, ╔
      {"\xe0\x81\x81x", onlyX},                              // three bytes, overlong 'A'
      {"\xe0\x80\x80x", onlyX},                              // three bytes, overlong NUL
      {"\xe0\x9f\xbfx", onlyX},                              // three bytes, overlong U+07FF
      {"\xed\xa0\x80x", onlyX},                              // a surrogate
      {"\xf0\x9f\x98\x80x", onlyX},                          // four bytes, U+1F600
      {"\xf0\x80\x81\x81x", onlyX},                          // four bytes, overlong 'A'
      {"\xf0\x8f\xbf\xbfx", onlyX},                          // four bytes, overlong U+FFFF
      {"\xf4\x90\x80\x80x", onlyX},                          // past U+10FFFF
      {"\xf5\x80\x80\x80x", onlyX},                          // no lead byte at all
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(decodeAll(decoder, c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

// The terminal's answers to the program's questions come whenever the terminal sends them,
// possibly after the start-up round has stopped listening: none of them is a key (the
// largest-image reply ends in "S", as F4 does).
TEST(KeyDecoder, RepliesToTheTerminalQuestionsAreNoKeys) {
  const char* replies[] = {
      "\x1b[?2;0;1000;1000S",  // largest sixel image
      "\x1b[?1;0;256S",        // colour registers
      "\x1b[?2;3;0S",          // a refusal
      "\x1b[?64;4c",           // device attributes
      "\x1b[>41;379;0c",       // secondary device attributes
      "\x1b[6;20;10t",         // cell size
      "\x1b[2;2R",             // cursor position
  };
  for (const char* reply : replies) {
    KeyDecoder decoder;
    EXPECT_EQ(decodeAll(decoder, std::string(reply) + "x"), std::vector<std::string>{"ordinary 120"})
        << testing::PrintToString(reply);
  }
}

// The bytes in pieces, each `gap` after the one before, polled every 5 ms as the input side
// polls, until long after the last: the keys that came out.
std::vector<std::string> keysOfPieces(KeyDecoder& decoder, const std::vector<std::string>& pieces,
                                      std::chrono::milliseconds gap) {
  std::vector<std::string> keys;
  const auto end = t0 + gap * static_cast<int>(pieces.size()) + 3s;
  std::size_t fed = 0;
  for (auto now = t0; now <= end; now += 5ms) {
    while (fed < pieces.size() && t0 + gap * static_cast<int>(fed) <= now) decoder.feed(pieces[fed++], now);
    for (Key key = decoder.next(now); !key.empty(); key = decoder.next(now)) keys.push_back(show(key));
  }
  return keys;
}

// A reply split anywhere by more than the Esc delay (a slow link, a terminal that writes its
// answers in parts): once its parameters have begun it is held until it ends and is no key.
// Split right after its Esc, or its Esc and "[", those go out as keys when the delay is up,
// as a typed Esc must; while an answer is still due, the rest is then dropped, not typed.
TEST(KeyDecoder, AReplySplitAnywhereIsNoKeys) {
  const std::string replies[] = {"\x1b[?64;4c", "\x1b[?2;0;1000;1000S", "\x1b[6;20;10t", "\x1b[12;3R"};
  for (const std::string& reply : replies) {
    for (std::size_t split = 1; split < reply.size(); ++split) {
      for (const bool due : {true, false}) {
        KeyDecoder decoder(50ms);
        decoder.expectLateReplies(due);
        const std::vector<std::string> keys =
            keysOfPieces(decoder, {reply.substr(0, split), reply.substr(split), "x"}, 200ms);
        std::vector<std::string> wanted;
        if (split <= 2) wanted.push_back("ordinary 27");
        if (split == 2) wanted.push_back("ordinary 91");
        if (split <= 2 && !due) {
          // Nothing is due: what follows the Esc is typed as it always was.
          for (char c : reply.substr(split)) wanted.push_back("ordinary " + std::to_string(c));
        }
        wanted.push_back("ordinary 120");
        EXPECT_EQ(keys, wanted) << testing::PrintToString(reply) << " split at " << split << (due ? ", due" : "");
      }
    }
  }
  // In three pieces, 300 ms apart.
  KeyDecoder decoder(50ms);
  EXPECT_EQ(keysOfPieces(decoder, {"\x1b[?6", "2;2", "2c", "q"}, 300ms), std::vector<std::string>{"ordinary 113"});
}

// Waiting for the rest of a reply costs a typed key nothing: a lone Esc still comes after
// the Esc delay, keys typed after it are keys, and a key's sequence split on its way is that
// key, however late its rest.
TEST(KeyDecoder, WaitingForTheRestOfAReplyDelaysNoTypedKey) {
  KeyDecoder decoder(50ms);
  decoder.expectLateReplies(true);
  decoder.feed("\x1b", t0);
  EXPECT_EQ(decoder.deadline(), t0 + 50ms);
  EXPECT_TRUE(decoder.next(t0 + 49ms).empty());
  EXPECT_EQ(decoder.next(t0 + 50ms), Key::ordinary(27));
  decoder.feed("5", t0 + 100ms);
  EXPECT_EQ(decoder.next(t0 + 100ms), Key::ordinary('5'));
  // Esc, then an arrow key's bytes after it: the Esc, "[" and "A" as they were typed, not
  // held back once "A" is in.
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {{"\x1b", "[A"}, {"ordinary 27", "ordinary 91", "ordinary 65"}},
      {{"\x1b", "\x1b[B"}, {"ordinary 27", "extended 80"}},
      {{"\x1b[1", "5~"}, {"extended 63"}},
      {{"\x1b[1;5", "A"}, {"extended 72"}},
      // The head of a reply whose rest never comes is dropped, and what comes after still counts.
      {{"\x1b[?64;", "", "", "", "", "", "", "", "\r"}, {"ordinary 13"}},
  };
  for (const Case& c : cases) {
    KeyDecoder late(50ms);
    late.expectLateReplies(true);
    EXPECT_EQ(keysOfPieces(late, c.pieces, 200ms), c.keys) << testing::PrintToString(c.pieces);
  }
}

TEST(KeyDecoder, TerminalsOwnSequencesWin) {
  KeyDecoder decoder;
  decoder.addSequence("\x1b[25~", Key::extended(59));  // an odd F1
  decoder.addSequence("\x1b[Z9", Key::extended(99));   // longer than a known sequence
  EXPECT_EQ(decodeAll(decoder, "\x1b[25~"), std::vector<std::string>{"extended 59"});
  EXPECT_EQ(decodeAll(decoder, "\x1b[Z9"), std::vector<std::string>{"extended 99"});
  // Short of the longer one it waits, then falls back on the known sequence.
  decoder.feed("\x1b[Z", t0);
  EXPECT_TRUE(decoder.next(t0 + 10ms).empty());
  EXPECT_EQ(decoder.next(t0 + 1s), Key::extended(15));
}

TEST(KeyDecoder, MapsEveryCodePage437GlyphBack) {
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(unicodeToCp437(U' '), std::uint8_t{0x20});
  EXPECT_EQ(unicodeToCp437(U'\u2302'), std::uint8_t{0x7F});
  EXPECT_EQ(unicodeToCp437(U'\u263A'), std::uint8_t{0x01});
  EXPECT_EQ(unicodeToCp437(U'\u00C5'), std::uint8_t{0x8F});
  EXPECT_EQ(unicodeToCp437(U'\u00A0'), std::uint8_t{0xFF});
  EXPECT_FALSE(unicodeToCp437(U'\u4E2D').has_value());
}

}  // namespace
}  // namespace console
