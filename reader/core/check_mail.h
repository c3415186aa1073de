#pragma once
// The is-there-mail-at-all test of "-z".
//
// Returns what it found, and prints the matching line for all but mail being there. With a POP
// interval set, the front end fetches the waiting mail instead.

#include <string_view>

namespace orv {

enum class MailCheck { present = 0, none = 1, forwarded = 2, no_permission = -1 };

MailCheck check_for_mail(std::string_view path);

}  // namespace orv
