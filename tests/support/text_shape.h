#pragma once
// A small matcher for the shape of a text, where a test checks a date, a number or a time that
// it cannot know (std::regex costs each test that includes it seconds of compile time).
//
// A shape is literal text with pieces in braces, each of which stands for:
//   {9} a digit   {A} an upper-case letter   {a} a lower-case letter   {x} 0-9 or a-f
//   with '+' after the letter one or more of them, with '?' none or one: {9+}, {9?};
//   {Mon|Tue|Wed} one of the words between the bars, tried in that order.
// Every piece's text is kept, in order, in `pieces_r`. A brace is never literal.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv_test {

// The whole of `text` has the shape.
bool has_shape(std::string_view text, std::string_view shape,
               std::vector<std::string>* pieces_r = nullptr);

// Where the shape first begins in `text` at or after `from`, or npos; `length_r` gets the
// length of the match there, each piece taking as much as it can.
size_t find_shape(std::string_view text, std::string_view shape, size_t from = 0,
                  size_t* length_r = nullptr, std::vector<std::string>* pieces_r = nullptr);

// How many times the shape is found in `text`, each search going on after the last match.
int count_shape(std::string_view text, std::string_view shape);

}  // namespace orv_test
