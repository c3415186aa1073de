#include "reader/ops/address_words.h"

#include <cctype>

#include "platform/text/ascii_case.h"

namespace orv {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_route_separator(char c) { return c == '!' || c == '@' || c == '%' || c == ':'; }

using platform::text::ascii_lower;

}  // namespace

int get_word(std::string_view text, int position, std::string& word_r) {
  word_r.clear();
  size_t i = position < 0 ? text.size() : size_t(position);
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i >= text.size()) return -2;
  bool quoted = false;
  while (i < text.size() && (quoted || !is_blank(text[i]))) {
    if (text[i] == '"') quoted = !quoted;
    word_r += text[i++];
  }
  return int(i);
}

bool TokenScan::next(std::string_view delimiters, std::string& token_r) {
  size_t start = text_.find_first_not_of(delimiters, position_);
  if (start == std::string::npos) {
    position_ = text_.size();
    return false;
  }
  size_t end = text_.find_first_of(delimiters, start);
  if (end == std::string::npos) end = text_.size();
  token_r = text_.substr(start, end - start);
  position_ = end < text_.size() ? end + 1 : end;
  return true;
}

std::string trim_white(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(start, end - start + 1));
}

std::string drop_comments(std::string_view text) {
  std::string out;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (depth == 0 && c == '\\' && i + 1 < text.size()) {
      out += c;
      out += text[++i];
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

bool address_in_list(std::string_view list, std::string_view address) {
  std::string wanted = ascii_lower(address);
  bool routed = wanted.find_first_of("!@%:") != std::string::npos;
  std::string all = ascii_lower(list);
  size_t i = 0;
  while (i < all.size()) {
    size_t end = all.find_first_of(", \t\n", i);
    if (end == std::string::npos) end = all.size();
    std::string_view part(all.data() + i, end - i);
    if (part == wanted) return true;
    if (routed && part.size() > wanted.size() && part.ends_with(wanted) &&
        is_route_separator(part[part.size() - wanted.size() - 1]))
      return true;
    i = end + 1;
  }
  return false;
}

}  // namespace orv
