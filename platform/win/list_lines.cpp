/*
 * Stores a list's lines as strings, or else a function that makes them, with a count and width
 * taken on trust from the caller. Stored lines are tallied by display width in an ordered map, so
 * the widest is its last key and needs no scan. Insertions, removals and replacements must keep
 * that tally in step.
 */
#include "platform/win/list_lines.h"

#include <cassert>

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
  assert(!provider_);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::string(line));
  count_in(line);
}

void ListLines::erase(std::size_t at) {
  assert(!provider_);
  // Must precede the erase, as the width is measured from the text.
  count_out(lines_[at]);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

void ListLines::replace(std::size_t at, std::string_view line) {
  assert(!provider_);
  count_out(lines_[at]);
  lines_[at] = std::string(line);
  count_in(line);
}

void ListLines::clear() {
  lines_.clear();
  widths_.clear();
  provider_ = nullptr;
  provided_count_ = 0;
  provided_widest_ = 0;
}

void ListLines::provide(std::size_t count, int widest, Provider line_of) {
  clear();
  provider_ = std::move(line_of);
  // An empty function leaves an empty list of kept lines, whatever the count.
  provided_count_ = provider_ ? count : 0;
  provided_widest_ = widest;
}

int ListLines::widest() const {
  if (provider_) return provided_widest_;
  return widths_.empty() ? 0 : widths_.rbegin()->first;
}

void ListLines::count_in(std::string_view line) { ++widths_[text::text_width(line)]; }

void ListLines::count_out(std::string_view line) {
  auto it = widths_.find(text::text_width(line));
  if (it != widths_.end() && --it->second == 0) widths_.erase(it);
}

}  // namespace platform::win
