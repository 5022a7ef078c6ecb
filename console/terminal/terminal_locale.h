#pragma once
// Whether the terminal takes UTF-8, as the user's locale tells it, and the locale that lets
// the wide-character curses draw the glyphs.

#include <string_view>

namespace console {

// What a locale name (the first set of LC_ALL, LC_CTYPE, LANG) says about the terminal's
// character set.
enum class LocaleCharset {
  unnamed,  // empty, C or POSIX: nothing said, UTF-8 is assumed
  utf8,
  other,    // another character set, named or implied (en_US is ISO-8859-1)
};
LocaleCharset localeCharset(std::string_view name);

// The name the environment gives the character type category.
std::string_view environmentLocaleName();

// Sets the character type category (numbers stay as they were): the user's locale when it
// is UTF-8; C.UTF-8 when the user's says nothing; else the user's own. True when the
// result is UTF-8.
bool chooseUtf8Locale();

bool codesetIsUtf8();

}  // namespace console
