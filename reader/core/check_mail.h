#pragma once
// The is-there-mail-at-all test of "-z".
//
// Returns -1 no permission to read, 1 no mail, 2 mail forwarded, 0 mail present, and prints
// the matching line for the first three. With a POP interval set, the front end fetches the
// waiting mail instead.

#include <string_view>

namespace orv {

int check_for_mail(std::string_view path);

}  // namespace orv
