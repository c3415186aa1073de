#pragma once
// The is-there-mail-at-all test of "-z".
//
// Returns -1 no permission to read, 1 no mail, 2 mail forwarded, 0 mail present, and prints
// the matching line for the first three.

#include <string_view>

namespace orv {

int check_for_mail(std::string_view path);

// Set by the POP fetch code: fetches new mail when a POP interval is set.
extern void (*pop_fetch_hook)();

}  // namespace orv
