#pragma once
// The Expires text of the header editor: the answer to "How many days in the future should
// this message expire?" turned into a date.
//
// Contract: ask_expiry returns what the line editor returned (0 answered, 1 end of input, -1
// aborted) and leaves `out_r` empty (saying why on the last but one row for an answer) unless the
// answer is a number of days from 1 to 56.

#include <ctime>
#include <string>

#include "reader/screen/text_screen.h"

namespace orv {

inline constexpr int longest_expiry_days = 56;

int ask_expiry(TextScreen& screen, std::string& out_r);

// "Fri, 6 Mar 2026": the local date `days` after today (or after `today`), with the
// four-digit year so that every mail program reads the same date.
std::string days_ahead(int days);
std::string days_ahead(int days, const std::tm& today);

}  // namespace orv
