/*
 * Turns a stored zone into display text: an optional minus and one to five digits become a signed
 * offset, while anything else, a lone minus included, comes back in capitals.
 */
#include "reader/core/zone_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace orv {

std::string zone_text(std::string_view stored_zone) {
  std::string_view digits = stored_zone;
  bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.remove_prefix(1);
  bool numeric = !digits.empty() && digits.size() <= 5;
  for (char c : digits) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
  if (!numeric) {
    std::string name(stored_zone);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
  }
  int minutes = std::atoi(std::string(digits).c_str());
  char text[16];
  // "-330" gives 5 and 30, so "-0530"; % 100 keeps the hours to two digits.
  std::snprintf(text, sizeof text, "%c%02d%02d", negative ? '-' : '+', minutes / 60 % 100,
                minutes % 60);
  return text;
}

}  // namespace orv
