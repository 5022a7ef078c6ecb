// What the user's locale says about the terminal's character set.

#include "console/terminal/terminal_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace console {
namespace {

TEST(TerminalLocale, NamesThatSayUtf8OrNothingOrAnotherCharset) {
  struct Case {
    const char* name;
    LocaleCharset charset;
  };
  const Case cases[] = {
      {"", LocaleCharset::unnamed},          {"C", LocaleCharset::unnamed},
      {"POSIX", LocaleCharset::unnamed},     {"C.UTF-8", LocaleCharset::utf8},
      {"C.utf8", LocaleCharset::utf8},       {"en_US.UTF-8", LocaleCharset::utf8},
      {"sr_RS.UTF-8@latin", LocaleCharset::utf8}, {"de_DE.utf8@euro", LocaleCharset::utf8},
      {"en_US.ISO-8859-1", LocaleCharset::other}, {"ru_RU.KOI8-R", LocaleCharset::other},
      {"en_US", LocaleCharset::other},       {"de_DE@euro", LocaleCharset::other},
  };
  for (const Case& c : cases) EXPECT_EQ(localeCharset(c.name), c.charset) << '"' << c.name << '"';
}

// Runs chooseUtf8Locale with LC_ALL set to `name`, and puts everything back.
bool chooseWith(const char* name) {
  const char* before = std::getenv("LC_ALL");
  const std::string saved = before != nullptr ? before : "";
  const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
  ::setenv("LC_ALL", name, 1);
  const bool utf8 = chooseUtf8Locale();
  if (before != nullptr) {
    ::setenv("LC_ALL", saved.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  std::setlocale(LC_CTYPE, ctype.c_str());
  return utf8;
}

TEST(TerminalLocale, OnlyAnotherCharsetTurnsUtf8Off) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
  EXPECT_TRUE(chooseWith("C"));
  EXPECT_TRUE(chooseWith("POSIX"));
  EXPECT_TRUE(chooseWith("C.UTF-8"));
  // A UTF-8 locale that is not installed still means a UTF-8 terminal.
  EXPECT_TRUE(chooseWith("xx_YY.UTF-8"));
  // Installed or not, another character set means the terminal is not UTF-8.
  EXPECT_FALSE(chooseWith("en_US.ISO-8859-1"));
  EXPECT_FALSE(chooseWith("xx_YY.ISO-8859-15"));
}

}  // namespace
}  // namespace console
