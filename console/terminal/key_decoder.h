#pragma once
// Turns the bytes a terminal sends into PC keys: ordinary characters (UTF-8 input mapped
// back to code page 437) and extended keys with their scan codes. Pure: the caller feeds
// bytes with the time they arrived and asks for keys at a given time, so a lone Esc (which
// could start a sequence) is told apart by the clock alone.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys.h"

namespace console {

// The bytes of a control sequence after "Esc [": parameters, then intermediates, then
// one final byte.
constexpr bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
constexpr bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
constexpr bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }
// A parameter byte that opens private parameters ("<", "=", ">", "?").
constexpr bool isPrivateMarker(char c) { return c >= 0x3C && c <= 0x3F; }

// What Esc followed at once by a digit or letter stands for. Terminals send Alt+key that
// way, but so does a person typing Esc and then the key quickly, or a paste.
enum class EscapePrefix {
  // Alt+1 .. Alt+0 are F1 .. F10 and Alt+letter is the PC's Alt key: for a program that
  // needs F-keys a desktop terminal may keep for itself.
  altKeys,
  // Esc and the key are two keys, however close together they come.
  twoKeys,
};

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // How long an incomplete sequence (a lone Esc above all) is held for its next byte.
  static constexpr std::chrono::milliseconds defaultEscapeDelay{50};
  // How long the rest of a control sequence is waited for once its parameters have begun.
  // A key's sequence comes in one piece, so only a terminal's reply split on its way (a slow
  // link, a terminal that writes in parts) is held so long; a lone Esc is not.
  static constexpr std::chrono::milliseconds replyPatience{1000};

  explicit KeyDecoder(std::chrono::milliseconds escapeDelay = defaultEscapeDelay,
                      EscapePrefix escapePrefix = EscapePrefix::altKeys);

  // An exact sequence for a key, beside the ones every decoder knows (the terminal's own
  // description may name odd ones). Longer matches win.
  void addSequence(std::string_view bytes, Key key);

  void feed(std::string_view bytes, Clock::time_point now);

  // Whether the terminal may still answer a question it was asked (its answer did not come
  // in time). Then an Esc, or Esc and "[", given up as keys may have been the start of that
  // answer: what follows them within the reply patience and makes a reply with them is
  // dropped, not typed.
  void expectLateReplies(bool expect) { lateReplies_ = expect; }

  // The next key, or an empty key. Bytes that form no key (unknown sequences, broken UTF-8,
  // characters outside code page 437) are dropped.
  Key next(Clock::time_point now);

  // Whether bytes are held: a key not yet decoded, or the start of a sequence.
  bool holding() const { return !buffer_.empty() || queued_.has_value(); }

  // When held bytes will be given up as keys of their own; empty when nothing is held.
  std::optional<Clock::time_point> deadline() const;

 private:
  struct Decoded {
    bool complete = false;
    std::size_t consumed = 0;
    Key key;
  };
  Decoded decode(bool giveUp) const;
  // How long the held bytes wait for more.
  std::chrono::milliseconds patience() const;
  // After an Esc given up while late replies are expected: whether the bytes held continue
  // it into a reply (`complete`, `consumed` of the held bytes), or may still (incomplete).
  Decoded replyTail() const;

  std::chrono::milliseconds escapeDelay_;
  EscapePrefix escapePrefix_;
  std::string buffer_;
  Clock::time_point lastByte_{};
  // When the held bytes began to arrive.
  Clock::time_point firstByte_{};
  bool lateReplies_ = false;
  // The Esc (or Esc and "[") last given up as keys while late replies were expected, and
  // when its last byte came.
  std::string givenUp_;
  Clock::time_point givenUpAt_{};
  // The "[" given up with an Esc, the key after it.
  std::optional<Key> queued_;
  std::vector<std::pair<std::string, Key>> sequences_;
};

// The code page 437 character for a Unicode code point, if it has one.
std::optional<std::uint8_t> unicodeToCp437(char32_t c);

}  // namespace console
