#pragma once
// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), as the C library names it.

#include <string>

namespace platform::text {

// "UTF-8", "ISO-8859-15", "ANSI_X3.4-1968" (ASCII) ...; empty when the locale is unknown.
std::string locale_charset();

}  // namespace platform::text
