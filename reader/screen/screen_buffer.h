#pragma once
// The character grid of the terminal window and its interpreter for the small ANSI subset the
// screen primitives write: cursor moves (A B C D H), clear (J), clear to end of line (K) and
// attributes (m). The grid does not wrap by itself: a character written in the last column
// leaves the cursor there.
//
// Text arrives as UTF-8, one byte at a time: a cell holds one character with its combining
// marks, a wide character takes two cells (the right one empty), and a byte that starts no
// valid sequence is shown as '?'.
//
// The buffer draws nothing itself; it reports areas to repaint to its owner (ScreenBufferClient)
// and paints the grid through a CellPainter when asked.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

class ScreenBufferClient {
 public:
  virtual ~ScreenBufferClient() = default;
  // Part of the owner's client area needs painting; `erase` asks for the background too.
  virtual void invalidate(const Rect& area, bool erase) = 0;
  // Creates, moves or removes the horizontal scroll bar (an empty rectangle removes it).
  virtual void place_scroll_bar(const Rect& /*area*/, int /*range_max*/, int /*position*/) {}
};

class CellPainter {
 public:
  virtual ~CellPainter() = default;
  virtual void erase(const Rect& area) = 0;
  // One row of text whose band is `band`, aligned to its bottom, in the current colours.
  virtual void draw_line(const Rect& band, std::string_view text) = 0;
};

// A font the buffer measures its cells by: average character width, height plus leading.
struct CellFont {
  std::string face = "Courier";
  int height = 8, width = 8, weight = 400;
  int cell_width = 8, cell_height = 8;
};

class ScreenBuffer {
 public:
  enum Flags : uint16_t {
    AUTO_WRAP = 1,  // off by default
    ERASE_BACKGROUND = 2,
    SCROLL_BAR_ALLOWED = 4,
    ECHO_CELLS = 8,  // repaint each written cell at once (line input echo)
  };
  enum ScrollCode {
    LINE_LEFT = 0,
    LINE_RIGHT = 1,
    PAGE_LEFT = 2,
    PAGE_RIGHT = 3,
    TO_POSITION = 4,
    TO_START = 6
  };

  // Cells measure 10 x 10 until a font is measured; an empty area becomes (0, 0, 5, 5).
  ScreenBuffer(const Rect& area, ScreenBufferClient* owner);

  void set_font(const CellFont& font);  // measures and lays out again
  void layout();
  void set_area(const Rect& area);
  void set_minimum(int rows, int columns);

  void put_char(char c);  // one byte
  void put_text(std::string_view text);
  void clear();
  void clear_to_end_of_line();
  void scroll_up();
  void paint(CellPainter& painter) const;

  bool set_wrap(bool on) { return set_flag(AUTO_WRAP, on); }
  bool set_erase_background(bool on) { return set_flag(ERASE_BACKGROUND, on); }
  bool allow_scroll_bar(bool on) { return set_flag(SCROLL_BAR_ALLOWED, on); }
  bool set_echo(bool on) { return set_flag(ECHO_CELLS, on); }  // returns the previous state
  void horizontal_scroll(int code, int position);

  // Read access, for the window and for tests.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  uint16_t attribute() const { return attribute_; }
  uint16_t cell_attribute(int row, int column) const { return attributes_[row][column]; }
  // The cell's character in UTF-8; empty for the right half of a wide character.
  const std::string& cell(int row, int column) const { return cells_[row][column]; }
  // The row's characters, halves of wide characters left out.
  std::string row_text(int row) const { return cells_text(row, 0, columns_); }
  int cell_width() const { return cell_width_; }
  int cell_height() const { return cell_height_; }
  int column_offset() const { return column_offset_; }
  uint16_t flags() const { return flags_; }
  const Rect& area() const { return area_; }

 private:
  bool set_flag(uint16_t bit, bool on);
  void repaint_all();
  void repaint_row(int row);
  void repaint_cell(int row, int column);
  Rect cell_rect(int row, int column) const;
  int next_parameter();
  void final_character(char c);
  void text_character(char c);
  void utf8_byte(unsigned char c);
  void flush_partial_character();
  void write_glyph(const std::string& glyph);
  void blank_cell(int row, int column);
  void line_feed();
  std::string cells_text(int row, int first, int count) const;

  CellFont base_font_;
  bool has_chosen_font_ = false;
  CellFont chosen_font_;
  int cursor_column_ = 0, cursor_row_ = 0;
  bool layout_valid_ = false;
  int requested_rows_ = 0, requested_columns_ = 0;
  int rows_ = 0, columns_ = 0;
  int minimum_rows_ = 0, minimum_columns_ = 0;
  int first_row_shown_ = 0;
  int column_offset_ = 0;
  std::vector<std::vector<std::string>> cells_;
  std::string partial_;                   // bytes of a UTF-8 sequence still coming
  size_t partial_length_ = 0;             // the sequence's length
  int last_row_ = -1, last_column_ = -1;  // the cell of the last character, for its marks
  std::vector<std::vector<uint16_t>> attributes_;
  std::string parameter_text_;  // at most 99 characters
  size_t parameter_read_position_ = 0;
  uint16_t attribute_ = 7;  // bits 0-2 foreground, 3-5 background, 6 reverse, 7 bold
  int parse_state_ = 0;     // 0 text, 1 after ESC, 2 inside ESC [
  bool has_scroll_bar_ = false;
  ScreenBufferClient* owner_;
  Rect area_;
  uint16_t flags_ = 0;
  int cell_width_ = 10, cell_height_ = 10;
};

}  // namespace orv
