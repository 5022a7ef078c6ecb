#include "console/compat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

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

std::to_chars_result portableToCharsScientific(char* first, char* last, double value, int precision) {
  // printf's %e is exact in both C libraries, as to_chars is: the same digits.
  char buffer[400];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buffer, static_cast<std::size_t>(length));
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
