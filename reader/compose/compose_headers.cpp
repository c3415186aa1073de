/*
 * Owns the shared header texts and expands typed addresses from a copy, so the caller's text keeps
 * its commas.
 */
#include "reader/compose/compose_headers.h"

#include "reader/compose/aliasdb.h"

namespace orv {

ComposeHeaders compose_headers;

std::string expanded_address_list(std::string_view typed) {
  std::string words(typed);
  for (char& c : words)
    if (c == ',') c = ' ';
  std::string out;
  if (!words.empty()) expand_address_list(words, out);
  return out;
}

}  // namespace orv
