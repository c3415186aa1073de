#pragma once
// Where mailcap files are looked for, in order: the ";"-separated list in MAILCAPS when it is
// set; otherwise "mailcap" in the current directory, "c:\mail\tarvo\mailcap", the user's
// "~/.mailcap", the package's own "mailcap" (in $ORV, else in the package directory of an
// installed copy), then "/etc/mailcap". The first file that yields any entry is the one used;
// both the MIME programs and the reader's pager read mailcaps in this order.

#include <string>
#include <vector>

namespace orv {

// The names to try, in order; empty names are left out.
std::vector<std::string> mailcap_search_list();

}  // namespace orv
