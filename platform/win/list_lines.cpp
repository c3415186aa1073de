#include "platform/win/list_lines.h"

#include "platform/text/utf8.h"

namespace platform::win {

ListLines& ListLines::operator=(std::initializer_list<std::string> lines) {
  assign(lines.begin(), lines.end());
  return *this;
}

ListLines& ListLines::operator=(const std::vector<std::string>& lines) {
  assign(lines.begin(), lines.end());
  return *this;
}

void ListLines::insert(std::size_t at, std::string_view line) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::string(line));
  count_in(line);
}

void ListLines::erase(std::size_t at) {
  count_out(lines_[at]);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

void ListLines::replace(std::size_t at, std::string_view line) {
  count_out(lines_[at]);
  lines_[at] = std::string(line);
  count_in(line);
}

void ListLines::clear() {
  lines_.clear();
  widths_.clear();
}

void ListLines::count_in(std::string_view line) { ++widths_[text::text_width(line)]; }

void ListLines::count_out(std::string_view line) {
  auto it = widths_.find(text::text_width(line));
  if (it != widths_.end() && --it->second == 0) widths_.erase(it);
}

}  // namespace platform::win
