#pragma once
// The names of the sort orders of the sortby option: the short name the options file keeps
// ("Reverse-Sent"), the long name the screens show ("Reverse Date Mail Sent"), and the long
// name padded to 24 characters, so that a shorter name written over a longer one covers it.

#include <string_view>

namespace orv {

struct SortNames {
  int code;  // 1 to 8, negative for the reverse order
  std::string_view padded;
  std::string_view short_name;
  std::string_view long_name;
};

// The names of `code`, or null for a code that is no sort order.
const SortNames* find_sort_names(int code);

}  // namespace orv
