/*
 * Shortens an address to its last part, and swaps in the recipient or the user's full name when
 * the sender turns out to be the user. The raw tail is cut first, then compared with the user's
 * names, and only a tail that passes has its '%' route rewritten.
 */
#include "reader/core/address_tail.h"

#include "reader/config/options.h"
#include "reader/core/reader.h"

namespace orv {

namespace {

bool is_separator(char c) { return c == '!' || c == '@' || c == ':'; }

std::string raw_tail(std::string_view from) {
  size_t start = from.size();
  int separators = 0;
  while (start > 0) {
    // The second separator from the right ends the scan and stays out of the result: "a!b!c@d"
    // gives "c@d".
    if (is_separator(from[start - 1]) && ++separators == 2) break;
    --start;
  }
  return std::string(from.substr(start));
}

bool use_to_instead(Reader& reader, std::string_view to, std::string& out_r) {
  if (!to.empty() && !is_users_address(to, reader.paths.user_name)) {
    // The empty `to` stops the recursion here: the inner call can only fall back to the full name.
    address_tail(reader, to, out_r, {});
    return true;
  }
  out_r = reader.options.fullname;
  return false;
}

}  // namespace

bool is_users_address(std::string_view address, std::string_view user) {
  // Without this test an empty address would match an empty user name.
  if (user.empty()) return false;
  for (size_t i = 0; i <= address.size(); ++i) {
    if (i > 0 && address[i - 1] != '!' && address[i - 1] != ':' && address[i - 1] != '%') continue;
    if (address.substr(i, user.size()) != user) continue;
    // What follows the name decides: for user "joe", "host!joe@x" matches and "joey@x" does not.
    size_t after = i + user.size();
    if (after == address.size() || address[after] == ':' || address[after] == '%' ||
        address[after] == '@')
      return true;
  }
  return false;
}

bool address_tail(Reader& reader, std::string_view from, std::string& out_r, std::string_view to) {
  std::string tail = raw_tail(from);
  if (tail.empty() || (!reader.options.fullname.empty() && tail == reader.options.fullname) ||
      is_users_address(tail, reader.paths.user_name))
    return use_to_instead(reader, to, out_r);
  // "joe%host@relay" becomes "joe@host@relay" and is then cut to "joe@host".
  size_t percent = tail.find('%');
  if (percent != std::string::npos) {
    for (char& c : tail)
      if (c == '%') c = '@';
    size_t at = tail.find('@', percent + 1);
    if (at != std::string::npos) tail.resize(at);
  }
  out_r = std::move(tail);
  return false;
}

}  // namespace orv
