/*
 * Blanks out commas, so "ann,bob" reaches alias expansion as "ann bob"; an empty list skips the
 * expansion.
 */
#include "reader/compose/address_expansion.h"

#include "reader/compose/aliasdb.h"

namespace orv {

std::string expanded_address_list(Reader& reader, std::string_view typed) {
  std::string words(typed);
  for (char& c : words)
    if (c == ',') c = ' ';
  std::string out;
  if (!words.empty()) expand_address_list(reader, words, out);
  return out;
}

}  // namespace orv
