#include "console/compat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page's storage copies the folder and resolves once the browser has it on disk; a
// page without storage resolves at once.
EM_ASYNC_JS(void, page_storage_synced, (), {
  if (Module.pageStorage) await Module.pageStorage.synced();
});
#endif

namespace console {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Does [at, last) begin with `word`, in either case?
bool startsWithWord(const char* at, const char* last, const char* word) {
  const std::size_t length = std::strlen(word);
  if (static_cast<std::size_t>(last - at) < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (lower(at[i]) != word[i]) return false;
  }
  return true;
}

// The end of the number at `first` in the general format, or `first` when there is none;
// `nonZero` tells whether a mantissa digit other than 0 was seen, `special` a word
// (inf, infinity, nan, nan(...)).
const char* scanNumber(const char* first, const char* last, bool& nonZero, bool& special) {
  nonZero = false;
  special = false;
  const char* at = first;
  if (at < last && *at == '-') ++at;
  if (startsWithWord(at, last, "infinity")) return special = true, at + 8;
  if (startsWithWord(at, last, "inf")) return special = true, at + 3;
  if (startsWithWord(at, last, "nan")) {
    special = true;
    at += 3;
    if (at < last && *at == '(') {
      const char* close = at + 1;
      while (close < last && (isDigit(*close) || (lower(*close) >= 'a' && lower(*close) <= 'z') || *close == '_'))
        ++close;
      if (close < last && *close == ')') return close + 1;
    }
    return at;
  }
  int digits = 0;
  for (; at < last && isDigit(*at); ++at, ++digits) nonZero |= *at != '0';
  if (at < last && *at == '.') {
    ++at;
    for (; at < last && isDigit(*at); ++at, ++digits) nonZero |= *at != '0';
  }
  if (digits == 0) return first;
  if (at < last && (*at == 'e' || *at == 'E')) {
    const char* exponent = at + 1;
    if (exponent < last && (*exponent == '+' || *exponent == '-')) ++exponent;
    if (exponent < last && isDigit(*exponent)) {
      while (exponent < last && isDigit(*exponent)) ++exponent;
      at = exponent;
    }
  }
  return at;
}

template <class Value>
std::from_chars_result fromChars(const char* first, const char* last, Value& value) {
  bool nonZero = false;
  bool special = false;
  const char* end = scanNumber(first, last, nonZero, special);
  if (end == first) return {first, std::errc::invalid_argument};
  // The C library's reading is correctly rounded; its decimal point is always "." here,
  // since no program of this code changes the numeric locale.
  const std::string text(first, end);
  Value read;
  if constexpr (std::is_same_v<Value, float>) {
    read = std::strtof(text.c_str(), nullptr);
  } else {
    read = std::strtod(text.c_str(), nullptr);
  }
  if (!special && (std::isinf(read) || (read == 0 && nonZero))) return {end, std::errc::result_out_of_range};
  value = read;
  return {end, std::errc{}};
}

}  // namespace

std::from_chars_result portableFromChars(const char* first, const char* last, double& value) {
  return fromChars(first, last, value);
}

std::from_chars_result portableFromChars(const char* first, const char* last, float& value) {
  return fromChars(first, last, value);
}

namespace {

// A non-negative integer of up to 2,560 bits, enough for any double's mantissa times the
// power of five or two that makes its value whole: 32-bit limbs, the lowest first.
class WideNumber {
 public:
  explicit WideNumber(std::uint64_t value) {
    while (value != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(value);
      value >>= 32;
    }
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void timesPowerOfFive(int power) {
    constexpr std::uint32_t fiveToThe13 = 1220703125;
    for (; power >= 13; power -= 13) multiply(fiveToThe13);
    std::uint32_t rest = 1;
    for (; power > 0; --power) rest *= 5;
    multiply(rest);
  }

  void timesPowerOfTwo(int power) {
    for (; power >= 31; power -= 31) multiply(1U << 31);
    multiply(1U << power);
  }

  // The decimal digits, the most significant first, into `out`; returns how many.
  int digits(char* out) const {
    WideNumber rest = *this;
    char reversed[800];
    int count = 0;
    while (rest.size_ > 0) {
      // Nine digits at a time from the remainder by 10^9.
      std::uint64_t remainder = 0;
      for (int i = rest.size_ - 1; i >= 0; --i) {
        const std::uint64_t part = (remainder << 32) | rest.limbs_[i];
        rest.limbs_[i] = static_cast<std::uint32_t>(part / 1'000'000'000);
        remainder = part % 1'000'000'000;
      }
      while (rest.size_ > 0 && rest.limbs_[rest.size_ - 1] == 0) --rest.size_;
      for (int d = 0; d < 9 && (rest.size_ > 0 || remainder != 0); ++d) {
        reversed[count++] = static_cast<char>('0' + remainder % 10);
        remainder /= 10;
      }
    }
    for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
  }

 private:
  std::uint32_t limbs_[82]{};
  int size_ = 0;
};

}  // namespace

constexpr int mostPrecision = 390;

// The exact decimal value of the double, then its first precision + 1 digits rounded to
// nearest, a tie to the even digit: the digits printf's %e and to_chars both give.
std::to_chars_result portableToCharsScientific(char* first, char* last, double value, int precision) {
  if (precision < 0 || precision > mostPrecision) return {last, std::errc::value_too_large};
  const std::uint64_t bits = bitCast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((1ULL << 52) - 1);
  int power = biased == 0 ? -1074 : biased - 1075;
  if (biased == 0x7FF) {
    const std::string_view word = mantissa != 0 ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
    if (static_cast<std::ptrdiff_t>(word.size()) > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, word.data(), word.size());
    return {first + word.size(), std::errc{}};
  }
  if (biased != 0) mantissa |= 1ULL << 52;

  // All the digits of mantissa x 2^power, and the power of ten of the first one.
  char exact[800];
  int count = 1;
  int exponent = 0;
  exact[0] = '0';
  if (mantissa != 0) {
    while ((mantissa & 1) == 0) mantissa >>= 1, ++power;
    WideNumber whole(mantissa);
    if (power >= 0) {
      whole.timesPowerOfTwo(power);
    } else {
      whole.timesPowerOfFive(-power);
    }
    count = whole.digits(exact);
    exponent = count - 1 + (power < 0 ? power : 0);
  }

  // The digits shown, rounded on those after them.
  const int shown = precision + 1;
  char digits[400];
  for (int i = 0; i < shown; ++i) digits[i] = i < count ? exact[i] : '0';
  if (shown < count) {
    bool up = exact[shown] > '5';
    if (exact[shown] == '5') {
      bool beyond = false;
      for (int i = shown + 1; i < count && !beyond; ++i) beyond = exact[i] != '0';
      up = beyond || (digits[shown - 1] - '0') % 2 != 0;
    }
    if (up) {
      int i = shown - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';
        ++exponent;
      }
    }
  }

  char text[420];
  int length = 0;
  if (negative) text[length++] = '-';
  text[length++] = digits[0];
  if (precision > 0) {
    text[length++] = '.';
    std::memcpy(text + length, digits + 1, static_cast<std::size_t>(precision));
    length += precision;
  }
  text[length++] = 'e';
  text[length++] = exponent < 0 ? '-' : '+';
  const int size = exponent < 0 ? -exponent : exponent;
  if (size < 10) text[length++] = '0';
  length = static_cast<int>(std::to_chars(text + length, text + sizeof text, size).ptr - text);
  if (length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return {first + length, std::errc{}};
}

#ifdef __EMSCRIPTEN__
SteadyClock::time_point SteadyClock::now() {
  // The browser's monotonic clock has no way to fail.
  timespec reading{};
  ::clock_gettime(CLOCK_MONOTONIC, &reading);
  return time_point(std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec));
}

void storageSynced() { page_storage_synced(); }
#else
void storageSynced() {}
#endif

}  // namespace console
