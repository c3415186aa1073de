#pragma once
// The return address of a received message, and the commands built on it: reply, group reply,
// forward and bounce of the current message.
//
// Contract: get_return_address returns 1 when the message's own recipients were used (a
// message the user sent), else 0. reply, group_reply and forward return what send_message
// returns; bounce returns 1 when an address was given (redraw), else 0.

#include <string>
#include <string_view>

namespace orv {

int get_return_address(std::string& out_r, int message_index);
int reply();
int group_reply();
int forward();
int bounce();

// The Cc list of a group reply: the To and Cc addresses of message `message_index` (0-based)
// less the user's own and the return address, routed as the return address is.
std::string collect_recipients(int message_index, std::string_view return_address);

// Pieces of the rules above, for their tests.
std::string header_address(std::string_view rest);
std::string route_format(std::string_view address);
bool should_include(std::string_view address, std::string_view return_address);
// 0 added (or already there: 1), 1 refused; `list_r` gets ", " and the address.
int add_to_list(std::string_view address, std::string& list_r);
std::string reply_subject(std::string_view subject);
std::string forward_subject(std::string_view subject);

}  // namespace orv
