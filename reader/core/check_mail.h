#pragma once
// The is-there-mail-at-all test of "-z".
//
// Returns what it found, and prints the matching line for all but mail being there.

#include <string_view>

namespace orv {

enum class MailCheck { present = 0, none = 1, forwarded = 2, no_permission = -1 };

MailCheck check_for_mail(std::string_view path);

// Set by the POP fetch code: fetches new mail when a POP interval is set.
extern void (*pop_fetch_hook)();

}  // namespace orv
