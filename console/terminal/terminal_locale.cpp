#include "console/terminal/terminal_locale.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace console {

LocaleCharset localeCharset(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return LocaleCharset::unnamed;
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    // "C" with a modifier is still C; any other name without a character set has its
    // language's traditional one.
    return name.starts_with("C@") ? LocaleCharset::unnamed : LocaleCharset::other;
  }
  std::string charset;
  for (char c : name.substr(dot + 1, name.find('@', dot) - dot - 1)) {
    if (c != '-' && c != '_') charset.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return charset == "utf8" ? LocaleCharset::utf8 : LocaleCharset::other;
}

std::string_view environmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

bool codesetIsUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool chooseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && codesetIsUtf8()) return true;
  // A locale that is set but not UTF-8, or one that names UTF-8 yet is not installed,
  // decides by its name: only a name that says nothing, or says UTF-8, lets UTF-8 in.
  if (localeCharset(environmentLocaleName()) != LocaleCharset::other) {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (std::setlocale(LC_CTYPE, name) != nullptr && codesetIsUtf8()) return true;
    }
  }
  if (std::setlocale(LC_CTYPE, "") == nullptr) std::setlocale(LC_CTYPE, "C");
  return false;
}

}  // namespace console
