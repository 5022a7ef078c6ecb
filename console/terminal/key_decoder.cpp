#include "console/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/cp437.h"

namespace console {

namespace {

std::uint8_t byteAt(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// Alt with a letter, as a PC keyboard reports it (scan code of the letter's key).
std::optional<std::uint8_t> altLetterScan(char c) {
  static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t firstScan[] = {16, 30, 44};
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (int r = 0; r < 3; ++r) {
    const auto at = rows[r].find(lower);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(firstScan[r] + at);
  }
  return std::nullopt;
}

// The key named by the final byte of an SS3 or CSI sequence without a number.
std::optional<Key> finalKey(char final) {
  switch (final) {
    case 'A': return Key::extended(scan::up);
    case 'B': return Key::extended(scan::down);
    case 'C': return Key::extended(scan::right);
    case 'D': return Key::extended(scan::left);
    case 'H': return Key::extended(scan::home);
    case 'F': return Key::extended(scan::end);
    case 'P': return Key::extended(scan::f1);
    case 'Q': return Key::extended(scan::f2);
    case 'R': return Key::extended(scan::f3);
    case 'S': return Key::extended(scan::f4);
    case 'Z': return Key::extended(15);  // Shift+Tab
    default: return std::nullopt;
  }
}

// "ESC [ n ~" forms (xterm, VT220, rxvt, the Linux console).
std::optional<Key> tildeKey(int n) {
  switch (n) {
    case 1: case 7: return Key::extended(scan::home);
    case 2: return Key::extended(scan::insert);
    case 3: return Key::extended(scan::del);
    case 4: case 8: return Key::extended(scan::end);
    case 5: return Key::extended(scan::pageUp);
    case 6: return Key::extended(scan::pageDown);
    case 11: case 12: case 13: case 14: case 15:
      return Key::extended(static_cast<std::uint8_t>(scan::f1 + (n - 11)));
    case 17: case 18: case 19: case 20: case 21:
      return Key::extended(static_cast<std::uint8_t>(scan::f6 + (n - 17)));
    case 23: return Key::extended(133);  // F11
    case 24: return Key::extended(134);  // F12
    default: return std::nullopt;
  }
}

// Keypad keys in application mode ("ESC O x").
std::optional<Key> keypadKey(char c) {
  if (c == 'M') return Key::ordinary(keycode::enter);
  if (c >= 'p' && c <= 'y') return Key::ordinary(static_cast<std::uint8_t>('0' + (c - 'p')));
  switch (c) {
    case 'j': return Key::ordinary('*');
    case 'k': return Key::ordinary('+');
    case 'l': return Key::ordinary(',');
    case 'm': return Key::ordinary('-');
    case 'n': return Key::ordinary('.');
    case 'o': return Key::ordinary('/');
    default: return finalKey(c);
  }
}

// The key of a whole control sequence "Esc [ parameters final", when it is one.
std::optional<Key> controlSequenceKey(std::string_view parameters, char final) {
  int first = 0;
  bool hasNumber = false;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    first = std::min(first * 10 + (c - '0'), 1000);
    hasNumber = true;
  }
  // No key starts its parameters with a private marker: that is a reply to a question asked
  // of the terminal (its graphics, its attributes), however late it comes, or a mouse report.
  if (!parameters.empty() && isPrivateMarker(parameters[0])) return std::nullopt;
  if (final == '~') return hasNumber ? tildeKey(first) : std::nullopt;
  if (!hasNumber || first == 1) return finalKey(final);  // plain, or with a modifier as "1;5A"
  return std::nullopt;
}

// Where the parameters and intermediates of a control sequence end, from `from`.
std::size_t sequenceEnd(std::string_view bytes, std::size_t from) {
  std::size_t i = from;
  while (i < bytes.size() && isParameterByte(bytes[i])) ++i;
  while (i < bytes.size() && isIntermediateByte(bytes[i])) ++i;
  return i;
}

// "Esc [" and at least one parameter or intermediate, with no final byte yet.
bool controlSequenceBegun(std::string_view bytes) {
  return bytes.size() > 2 && bytes.starts_with("\x1b[") && bytes[2] != '[' && sequenceEnd(bytes, 2) == bytes.size();
}

}  // namespace

std::optional<std::uint8_t> unicodeToCp437(char32_t c) {
  static const auto table = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 256> t{};
    for (int code = 0; code < 256; ++code) {
      t[static_cast<std::size_t>(code)] = {cp437ToUnicode(static_cast<std::uint8_t>(code)),
                                           static_cast<std::uint8_t>(code)};
    }
    // 0x00 and 0x20 both show as a blank; a typed blank is 0x20.
    t[0].first = 0;
    std::sort(t.begin(), t.end());
    return t;
  }();
  if (c == 0) return std::uint8_t{0};
  const auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, std::uint8_t>{c, 0});
  if (it != table.end() && it->first == c) return it->second;
  return std::nullopt;
}

KeyDecoder::KeyDecoder(std::chrono::milliseconds escapeDelay, EscapePrefix escapePrefix)
    : escapeDelay_(escapeDelay), escapePrefix_(escapePrefix) {}

void KeyDecoder::addSequence(std::string_view bytes, Key key) {
  if (bytes.empty() || key.empty()) return;
  for (auto& [sequence, known] : sequences_) {
    if (sequence == bytes) {
      known = key;
      return;
    }
  }
  sequences_.emplace_back(bytes, key);
}

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  if (buffer_.empty()) firstByte_ = now;
  buffer_.append(bytes);
  lastByte_ = now;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  if (queued_) return lastByte_;
  if (buffer_.empty()) return std::nullopt;
  return lastByte_ + patience();
}

std::chrono::milliseconds KeyDecoder::patience() const {
  if (!givenUp_.empty() && firstByte_ - givenUpAt_ <= replyPatience && !replyTail().complete) return replyPatience;
  if (controlSequenceBegun(buffer_)) return replyPatience;
  return escapeDelay_;
}

KeyDecoder::Decoded KeyDecoder::replyTail() const {
  const std::string bytes = givenUp_ + buffer_;
  constexpr Decoded notATail{true, 0, {}};
  if (bytes.size() < 2) return {};
  if (bytes[1] != '[') return notATail;
  if (bytes.size() == 2) return {};
  if (bytes[2] == '[') return notATail;
  const std::size_t end = sequenceEnd(bytes, 2);
  if (end == bytes.size()) return {};
  if (!isFinalByte(bytes[end]) || controlSequenceKey(std::string_view(bytes).substr(2, end - 2), bytes[end])) {
    return notATail;  // the bytes are keys, as they would have been without the question
  }
  return {true, end + 1 - givenUp_.size(), {}};
}

Key KeyDecoder::next(Clock::time_point now) {
  if (queued_) {
    const Key key = *queued_;
    queued_.reset();
    return key;
  }
  while (!buffer_.empty()) {
    const bool giveUp = now - lastByte_ >= patience();
    if (!givenUp_.empty()) {
      const Decoded tail = firstByte_ - givenUpAt_ <= replyPatience ? replyTail() : Decoded{true, 0, {}};
      if (!tail.complete && !giveUp) return {};
      givenUp_.clear();
      if (tail.complete && tail.consumed > 0) {
        // The rest of a reply whose start went out as keys: that much is not typed.
        buffer_.erase(0, tail.consumed);
        firstByte_ = lastByte_;
        continue;
      }
    }
    const Decoded d = decode(giveUp);
    if (!d.complete) return {};
    if (lateReplies_ && giveUp && d.key == escapeKey && (buffer_ == "\x1b" || buffer_ == "\x1b[")) {
      // Keys as ever, and a note that a reply may go on from here.
      givenUp_ = buffer_;
      givenUpAt_ = lastByte_;
      if (buffer_.size() == 2) queued_ = Key::ordinary('[');
      buffer_.clear();
      return escapeKey;
    }
    buffer_.erase(0, d.consumed);
    if (!d.key.empty()) return d.key;
  }
  return {};
}

KeyDecoder::Decoded KeyDecoder::decode(bool giveUp) const {
  const std::string_view buf = buffer_;

  // The terminal's own sequences first: a longer exact match beats the generic reading.
  std::size_t bestLength = 0;
  Key bestKey;
  bool prefixOfKnown = false;
  for (const auto& [sequence, key] : sequences_) {
    if (buf.starts_with(sequence)) {
      if (sequence.size() > bestLength) {
        bestLength = sequence.size();
        bestKey = key;
      }
    } else if (sequence.starts_with(buf)) {
      prefixOfKnown = true;
    }
  }

  Decoded generic;
  const auto done = [](std::size_t consumed, std::optional<Key> key) {
    return Decoded{true, consumed, key.value_or(Key{})};
  };
  const std::uint8_t b0 = byteAt(buf, 0);
  if (b0 == 0x1B) {
    if (buf.size() == 1) {
      generic = {};
    } else if (buf[1] == '[') {
      if (buf.size() == 2) {
        generic = {};
      } else if (buf[2] == '[') {
        // Linux console F1 to F5: ESC [ [ A .. E
        if (buf.size() == 3) {
          generic = {};
        } else if (buf[3] >= 'A' && buf[3] <= 'E') {
          generic = done(4, Key::extended(static_cast<std::uint8_t>(scan::f1 + (buf[3] - 'A'))));
        } else {
          generic = done(4, std::nullopt);
        }
      } else {
        const std::size_t i = sequenceEnd(buf, 2);
        if (i == buf.size()) {
          generic = {};
        } else if (!isFinalByte(buf[i])) {
          generic = done(i, std::nullopt);  // broken sequence: drop what was read of it
        } else {
          generic = done(i + 1, controlSequenceKey(buf.substr(2, i - 2), buf[i]));
        }
      }
    } else if (buf[1] == 'O') {
      std::size_t i = 2;
      while (i < buf.size() && isParameterByte(buf[i])) ++i;  // old modifier forms
      if (i == buf.size()) {
        generic = {};
      } else {
        generic = done(i + 1, isFinalByte(buf[i]) ? keypadKey(buf[i]) : std::nullopt);
      }
    } else if (escapePrefix_ == EscapePrefix::twoKeys) {
      generic = done(1, escapeKey);
    } else if (buf[1] >= '0' && buf[1] <= '9') {
      // Alt+1 .. Alt+0 stand for F1 .. F10, which desktop terminals tend to keep for themselves.
      const int n = buf[1] == '0' ? 10 : buf[1] - '0';
      generic = done(2, Key::extended(static_cast<std::uint8_t>(scan::f1 + n - 1)));
    } else if (const auto alt = altLetterScan(buf[1])) {
      generic = done(2, Key::extended(*alt));
    } else {
      generic = done(1, escapeKey);  // Esc, then the next byte as a key of its own
    }
  } else if (b0 < 0x80) {
    generic = done(1, Key::ordinary(b0 == 0x7F ? std::uint8_t{8} : b0));  // DEL is Backspace
  } else if (b0 >= 0xC2 && b0 <= 0xF4) {
    const std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    char32_t c = b0 & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    // The second byte's range refuses what RFC 3629 forbids: overlong forms (E0 80..9F,
    // F0 80..8F), the surrogates (ED A0..BF) and code points past U+10FFFF (F4 90..BF).
    const std::uint8_t secondLow = b0 == 0xE0 ? 0xA0 : b0 == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t secondHigh = b0 == 0xED ? 0x9F : b0 == 0xF4 ? 0x8F : 0xBF;
    std::size_t i = 1;
    for (; i < length && i < buf.size(); ++i) {
      const std::uint8_t b = byteAt(buf, i);
      if ((b & 0xC0) != 0x80) break;
      if (i == 1 && (b < secondLow || b > secondHigh)) break;
      c = (c << 6) | (b & 0x3Fu);
    }
    if (i == length) {
      const auto code = unicodeToCp437(c);
      generic = done(length, code ? std::optional<Key>(Key::ordinary(*code)) : std::nullopt);
    } else if (i == buf.size()) {
      generic = {};
    } else {
      generic = done(i, std::nullopt);
    }
  } else {
    generic = done(1, std::nullopt);  // a stray continuation or invalid byte
  }

  if (bestLength > 0 && (!generic.complete || bestLength >= generic.consumed)) {
    if (prefixOfKnown && !giveUp) return {};
    return {true, bestLength, bestKey};
  }
  if ((!generic.complete || prefixOfKnown) && !giveUp) return {};
  if (generic.complete) return generic;
  // Given up waiting: a sequence whose parameters had begun is no key that anyone typed (the
  // head of a reply whose rest was lost) and is dropped whole; a held Esc is the Esc key;
  // anything else held is dropped a byte at a time.
  if (controlSequenceBegun(buf)) return {true, buf.size(), Key{}};
  return b0 == 0x1B ? Decoded{true, 1, escapeKey} : Decoded{true, 1, Key{}};
}

}  // namespace console
