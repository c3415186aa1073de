#pragma once
// The lines of a list box, with the display width of the widest kept as they change, so that
// painting a list of a million lines costs what its visible lines cost.
//
// A list can also be given its lines by the program instead (provided lines): a count and a
// function that makes line i when it is shown, as an owner-data list box. A message list of a
// million messages then holds no text at all, and a new order costs no formatting.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

class ListLines {
 public:
  using Provider = std::function<std::string(std::size_t)>;

  ListLines() = default;
  ListLines(std::initializer_list<std::string> lines) { assign(lines.begin(), lines.end()); }
  ListLines& operator=(std::initializer_list<std::string> lines);
  ListLines& operator=(const std::vector<std::string>& lines);

  std::size_t size() const { return provider_ ? provided_count_ : lines_.size(); }
  bool empty() const { return size() == 0; }
  // Line i, whether kept or provided.
  std::string at(std::size_t i) const { return provider_ ? provider_(i) : lines_[i]; }

  // Kept lines only (a provided list has none kept).
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }
  const std::vector<std::string>& strings() const { return lines_; }

  // Changes to kept lines (clear also ends provided mode).
  void insert(std::size_t at, std::string_view line);
  void push_back(std::string_view line) { insert(lines_.size(), line); }
  void erase(std::size_t at);
  void replace(std::size_t at, std::string_view line);
  void clear();

  // Provided mode: `count` lines made by `line_of`, none wider than `widest` columns.
  void provide(std::size_t count, int widest, Provider line_of);
  bool provided() const { return static_cast<bool>(provider_); }

  // Display columns of the widest line, 0 for none.
  int widest() const;

 private:
  template <typename It>
  void assign(It first, It last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  void count_in(std::string_view line);
  void count_out(std::string_view line);

  std::vector<std::string> lines_;
  std::map<int, std::size_t> widths_;  // display width -> number of kept lines that wide
  Provider provider_;
  std::size_t provided_count_ = 0;
  int provided_widest_ = 0;
};

}  // namespace platform::win
