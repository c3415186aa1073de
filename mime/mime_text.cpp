/*
 * Strips white space and compares prefixes byte by byte; trim returns a view into the caller's
 * text, which must outlive it.
 */
#include "mime/mime_text.h"

namespace mime {

std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && is_white(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && is_white(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string trim_lower(std::string_view s) { return ascii_lower(trim(s)); }

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  // Keeps the s[i] reads below in range; an empty prefix matches.
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (ascii_lower(s[i]) != ascii_lower(prefix[i])) return false;
  return true;
}

}  // namespace mime
