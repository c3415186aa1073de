/*
 * Turns the raw lines of a header field into text for the screen. A field without encoded words
 * keeps its own line breaks, while one encoded word in any line sends the whole field through
 * joining, decoding and refolding.
 */
#include "reader/core/header_display.h"

#include "common/charset.h"
#include "common/encoded_words.h"
#include "platform/text/utf8.h"

namespace orv {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string valid(std::string text) {
  if (platform::text::is_valid_utf8(text)) return text;
  return valid_utf8(text);
}

}  // namespace

std::string decoded_header_field(const std::vector<std::string>& lines) {
  std::string unfolded;
  // The blank that begins a continuation line is kept, and so separates its first word from the
  // line before.
  for (const std::string& line : lines) unfolded += line;
  return valid(decode_encoded_words(unfolded));
}

std::vector<std::string> header_display_lines(const std::vector<std::string>& lines, int width) {
  std::vector<std::string> out;
  bool encoded = false;
  for (const std::string& line : lines) encoded = encoded || has_encoded_words(line);
  if (!encoded) {
    for (const std::string& line : lines) out.push_back(valid(line));
    return out;
  }
  std::string text = decoded_header_field(lines);
  std::string line;
  int line_width = 0;
  size_t i = 0;
  while (i < text.size()) {
    // The next piece: the blanks before a word, and the word.
    size_t word = i;
    while (word < text.size() && is_blank(text[word])) ++word;
    size_t end = word;
    while (end < text.size() && !is_blank(text[end])) ++end;
    std::string_view piece = std::string_view(text).substr(i, end - i);
    int piece_width = platform::text::text_width(piece);
    // At width 10, "Subject:" takes 8 columns and " hello" 6; 14 is too many, so "hello" starts a
    // new line of 1 + 5 columns. The test for 0 lets a first piece of whatever width through.
    if (line_width > 0 && line_width + piece_width > width) {
      out.push_back(std::move(line));
      line = " ";
      piece = std::string_view(text).substr(word, end - word);
      piece_width = platform::text::text_width(piece) + 1;
      line_width = 0;
    }
    line.append(piece);
    line_width += piece_width;
    i = end;
  }
  // Text that decodes to nothing still gives one empty line.
  if (!line.empty() || out.empty()) out.push_back(std::move(line));
  return out;
}

}  // namespace orv
