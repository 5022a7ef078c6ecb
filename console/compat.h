#pragma once
// The few standard library pieces that not every library this code is built with has:
// std::bit_cast and the floating-point text conversions of <charconv>. The browser's
// C++ library lacks them, so that build takes the portable versions below; every other
// build takes the standard ones. The portable versions are compiled everywhere, so the
// native tests hold them against the standard ones, bit for bit.

#include <charconv>
#include <chrono>
#include <cstring>
#include <type_traits>

namespace console {

template <class To, class From>
To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// from_chars in the general format: [-] digits [. digits] [e [sign] digits], "inf",
// "infinity", "nan"; correctly rounded; result_out_of_range (value untouched) where the
// rounded value is infinite, or zero from a mantissa that is not.
std::from_chars_result portableFromChars(const char* first, const char* last, double& value);
std::from_chars_result portableFromChars(const char* first, const char* last, float& value);
// to_chars(first, last, value, std::chars_format::scientific, precision), precision 0 to 390
// (beyond that, value_too_large).
std::to_chars_result portableToCharsScientific(char* first, char* last, double value, int precision);

// The steady clock, its readings those of std::chrono::steady_clock. The browser's library
// reads that clock through a wrapper that goes out through the page's script and back in
// before the reading itself does (its exception handling), so the page reads the monotonic
// clock here directly, as that wrapper does; every other build asks the library.
struct SteadyClock {
  using duration = std::chrono::steady_clock::duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::steady_clock::time_point;
  static constexpr bool is_steady = true;
#ifdef __EMSCRIPTEN__
  static time_point now();
#else
  static time_point now() { return std::chrono::steady_clock::now(); }
#endif
};

// Called once files are made durable (their folder synced). The page keeps its files in
// memory and copies them to the browser's storage here, before the program goes on; on a
// disk there is nothing more to do.
void storageSynced();

#ifdef __EMSCRIPTEN__
inline std::from_chars_result floatFromChars(const char* first, const char* last, double& value) {
  return portableFromChars(first, last, value);
}
inline std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
  return portableFromChars(first, last, value);
}
inline std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision) {
  return portableToCharsScientific(first, last, value, precision);
}
#else
inline std::from_chars_result floatFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
inline std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
inline std::to_chars_result toCharsScientific(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}
#endif

}  // namespace console
