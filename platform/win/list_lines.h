#pragma once
// The lines of a list box, with the display width of the widest kept as they change, so that
// painting a list of a million lines costs what its visible lines cost.

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

class ListLines {
 public:
  ListLines() = default;
  ListLines(std::initializer_list<std::string> lines) { assign(lines.begin(), lines.end()); }
  ListLines& operator=(std::initializer_list<std::string> lines);
  ListLines& operator=(const std::vector<std::string>& lines);

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }
  const std::vector<std::string>& strings() const { return lines_; }

  void insert(std::size_t at, std::string_view line);
  void push_back(std::string_view line) { insert(lines_.size(), line); }
  void erase(std::size_t at);
  void replace(std::size_t at, std::string_view line);
  void clear();

  // Display columns of the widest line, 0 for none.
  int widest() const { return widths_.empty() ? 0 : widths_.rbegin()->first; }

 private:
  template <typename It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  void count_in(std::string_view line);
  void count_out(std::string_view line);

  std::vector<std::string> lines_;
  std::map<int, std::size_t> widths_;  // display width -> number of lines that wide
};

}  // namespace platform::win
