#pragma once
// The separator line of a folder ("From sender weekday month day time [zone] year") and the
// forwarded-from header line (">From user ... remote from machine").
//
// Contract: parse_from_line returns true when the line is a From_ line; it then has set the
// sender and date texts, the received date and time_sent. parse_forwarded_from always
// succeeds and overwrites the date texts and the sender.

#include <string_view>

#include "reader/core/header_draft.h"
#include "reader/core/message_header.h"

namespace orv {

bool parse_from_line(std::string_view line, MessageHeader& header, HeaderDraft& texts_r);
bool parse_from_line(std::string_view line, MessageHeader& header);

void parse_forwarded_from(std::string_view line, HeaderDraft& texts_r);
void parse_forwarded_from(std::string_view line, MessageHeader& header);

}  // namespace orv
