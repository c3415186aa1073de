#pragma once
// What the reader's own POP fetch needs before it can run: the POP server and the password,
// asked on the "POP Server Setup" screen. The password is kept for the session only: no file
// of ours holds it. A popsignature line of an older orv.rc is read once and dropped.
//
// Contract: pop_setup returns nothing (the server and password are empty when abandoned);
// get_pop_password returns 0 when the password is known afterwards, 1 when abandoned (with
// "POP Setup Aborted!" on the message line).

#include <string>
#include <string_view>

#include "reader/core/reader.h"

namespace orv {

inline constexpr size_t pop_password_limit = 31;

// The self-inverse substitution that older versions kept popsignature in: every character whose low
// seven bits are
// "!" to "~" is swapped with its mirror image in that range, keeping its high bit; a blank
// and every other character stay, so the scrambled text reads back from orv.rc unchanged.
std::string scramble(std::string_view text);

// The password typed goes to reader.pop_password, for this run only.
void pop_setup(Reader& reader);
int get_pop_password(Reader& reader);

}  // namespace orv
