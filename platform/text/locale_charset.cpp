#include "platform/text/locale_charset.h"

#include <langinfo.h>
#include <locale.h>

namespace platform::text {

std::string locale_charset() {
  // A locale object of its own: the program's locale stays as it is.
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return {};
  const char* name = nl_langinfo_l(CODESET, locale);
  std::string charset = name != nullptr ? name : "";
  freelocale(locale);
  return charset;
}

}  // namespace platform::text
