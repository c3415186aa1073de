#pragma once
// UTF-8 text in character cells: reading characters out of bytes, writing them back, and the
// number of columns each takes on a terminal (wide East Asian characters and emoji two,
// combining marks none). Invalid bytes are read one at a time as U+FFFD, one column each, so
// that any byte string can be measured and cut without losing its place.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

inline constexpr char32_t replacement_character = 0xFFFD;

struct DecodedChar {
  char32_t code = 0;
  int length = 1;     // bytes taken, at least 1
  bool valid = true;  // false: a byte that starts no complete, shortest-form sequence
};

// The character that starts at `at` (< text.size()).
DecodedChar decode_at(std::string_view text, std::size_t at);
void append_utf8(std::string& out, char32_t code);
// True when every byte belongs to a valid sequence.
bool is_valid_utf8(std::string_view text);

// Characters that never reach a terminal as they are, for they command it: the C0 and C1
// controls, DEL, and the bidirectional controls that reorder the text after them (U+061C,
// U+200E, U+200F, U+202A-U+202E, U+2066-U+2069). Each is shown as one visible mark.
bool is_terminal_control(char32_t code);

// Columns on a terminal: 0, 1 or 2. Terminal controls count one (callers show them as one
// visible character).
int char_width(char32_t code);
// Sum of the character widths; an invalid byte counts one.
int text_width(std::string_view text);

// Bytes of the longest start of `text` that takes at most `columns` columns; zero-width
// characters right after the last character that fits stay with it.
std::size_t prefix_fitting(std::string_view text, int columns);
// The byte offset where column `columns` begins; a wide character that starts before it and
// reaches over it is skipped whole, and `overshoot_r` (when given) gets the columns it reached
// beyond.
std::size_t skip_columns(std::string_view text, int columns, int* overshoot_r = nullptr);
// `text` cut to `columns` columns and padded with blanks to exactly that width.
std::string fit_columns(std::string_view text, int columns);
// Characters in the text (bytes that start a UTF-8 sequence, and invalid bytes).
std::size_t count_characters(std::string_view text);
// Bytes of the first `count` characters.
std::size_t prefix_characters(std::string_view text, std::size_t count);

}  // namespace platform::text
