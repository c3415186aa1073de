#pragma once
// The short form of an address for the index, the pager title and sorting, and the test for the
// user's own address.

#include <string>
#include <string_view>

namespace orv {

struct Reader;

// The end of `from` holding at most one of '!', '@', ':'. When that is empty, the user's full
// name or the user's own address, the tail of `to` is used instead when `to` is usable (given,
// not empty, not the user's) and true returned; else the user's full name. A '%' becomes '@'
// and cuts the text at the next '@'.
bool address_tail(Reader& reader, std::string_view from, std::string& out_r, std::string_view to);

// True when `user` follows the start of the address or a '!', ':' or '%' in it, and is followed
// by the end or ':', '%' or '@'.
bool is_users_address(std::string_view address, std::string_view user);

}  // namespace orv
