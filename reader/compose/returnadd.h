#pragma once
// The commands built on the return address of a received message (reader/ops/return_address.h):
// reply, group reply, forward and bounce of the current message.
//
// Contract: reply, group_reply and forward return whether a composition was run (the screen is
// then redrawn); bounce returns true when an address was given (redraw).

#include <string>
#include <string_view>

#include "reader/core/reader.h"

namespace orv {

bool reply(Reader& reader);
bool group_reply(Reader& reader);
bool forward(Reader& reader);
bool bounce(Reader& reader);

// The Cc list of a group reply: the To and Cc addresses of message `message_index` (0-based)
// less the user's own and the return address, routed as the return address is.
std::string collect_recipients(Reader& reader, int message_index, std::string_view return_address);

// Pieces of the rules above, for their tests.
std::string route_format(std::string_view address);
bool should_include(const Reader& reader, std::string_view address,
                    std::string_view return_address);
// 0 added (or already there: 1), 1 refused; `list_r` gets ", " and the address.
int add_to_list(TextScreen& screen, std::string_view address, std::string& list_r);
std::string reply_subject(std::string_view subject);
std::string forward_subject(std::string_view subject);

}  // namespace orv
