/*
 * Holds the cells of a terminal window and carries out the byte stream written to it. put_char is
 * a small state machine: 0 is text, 1 follows an ESC, 2 gathers parameters. A finished sequence
 * goes to final_character; other bytes go through text_character, and utf8_byte if beyond ASCII,
 * to write_glyph. A cell holds one character as UTF-8, and an empty cell is the right half of the
 * wide character to its left, a pairing that writes and erasures must keep. Changes are reported
 * to the owner as areas to redraw, and paint then draws the rows from the cells.
 */
#include "reader/screen/screen_buffer.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace orv {

namespace {
constexpr size_t parameter_limit = 99;
constexpr int scroll_bar_height = 20;
}  // namespace

ScreenBuffer::ScreenBuffer(const Rect& area, ScreenBufferClient* owner) : owner_(owner) {
  // An area with neither width nor height is replaced by a small one, so that layout has something
  // to work on.
  area_ = area.width() > 0 || area.height() > 0 ? area : Rect{0, 0, 5, 5};
  layout();
}

// Returns the former setting, so a caller can put it back. There is no new layout here: a change
// of SCROLL_BAR_ALLOWED shows at the next one.
bool ScreenBuffer::set_flag(uint16_t bit, bool on) {
  bool previous = (flags_ & bit) != 0;
  flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
  return previous;
}

void ScreenBuffer::set_font(const CellFont& font) {
  chosen_font_ = font;
  has_chosen_font_ = true;
  // layout divides by both sizes, so neither may be 0.
  cell_width_ = std::max(1, font.cell_width);
  cell_height_ = std::max(1, font.cell_height);
  layout();
}

void ScreenBuffer::set_area(const Rect& area) {
  area_ = area;
  layout();
}

// Only stores the sizes; they take effect at the next layout, which set_area or set_font brings
// about.
void ScreenBuffer::set_minimum(int rows, int columns) {
  minimum_rows_ = std::max(0, rows);
  minimum_columns_ = std::max(0, columns);
}

// The requested rows and columns are what fits the area, the rows and columns held are at least
// the minimum. An area 646 wide with cells of 8 has 640 usable and fits 80 columns. If fewer fit
// than the minimum, a scroll bar may take the bottom strip, which costs rows, so the rows are
// counted after it.
void ScreenBuffer::layout() {
  Rect usable{area_.left + 3, area_.top + 3, area_.right - 3, area_.bottom - 3};
  requested_columns_ = std::max(1, usable.width() / cell_width_);
  bool bar = (flags_ & SCROLL_BAR_ALLOWED) && requested_columns_ < minimum_columns_;
  if (bar) {
    usable.bottom -= scroll_bar_height + 2;
    if (owner_)
      owner_->place_scroll_bar(
          Rect{area_.left, area_.bottom - scroll_bar_height, area_.right, area_.bottom},
          minimum_columns_ - requested_columns_ - 1, column_offset_);
  } else if (has_scroll_bar_ && owner_) {
    // A bar placed earlier is no longer wanted, and the owner gets an empty rectangle for it.
    owner_->place_scroll_bar(Rect{}, 0, 0);
  }
  has_scroll_bar_ = bar;
  requested_rows_ = std::max(1, usable.height() / cell_height_);
  int new_rows = std::max(requested_rows_, minimum_rows_);
  int new_columns = std::max(requested_columns_, minimum_columns_);

  // Keep what overlaps; cells added to old rows are '.', cells of new rows '+'.
  cells_.resize(std::min<size_t>(cells_.size(), new_rows));
  attributes_.resize(cells_.size());
  for (size_t r = 0; r < cells_.size(); ++r) {
    cells_[r].resize(new_columns, ".");
    attributes_[r].resize(new_columns, attribute_);
  }
  while (cells_.size() < static_cast<size_t>(new_rows)) {
    cells_.emplace_back(new_columns, "+");
    attributes_.emplace_back(new_columns, attribute_);
  }
  rows_ = new_rows;
  columns_ = new_columns;
  // The buffer may have shrunk, and the code that follows indexes the cells by the cursor without
  // a check of its own.
  cursor_row_ = std::clamp(cursor_row_, 0, rows_ - 1);
  cursor_column_ = std::clamp(cursor_column_, 0, columns_ - 1);
  layout_valid_ = true;
  repaint_all();
}

void ScreenBuffer::repaint_all() {
  if (owner_) owner_->invalidate(area_, (flags_ & ERASE_BACKGROUND) != 0);
}

// The result depends on the scroll position: with column_offset_ 10 and cells 8 wide, column 12
// starts 16 to the right of the first one shown.
Rect ScreenBuffer::cell_rect(int row, int column) const {
  int left = area_.left + 2 + (column - column_offset_) * cell_width_;
  int top = area_.top + 2 + (row - first_row_shown_) * cell_height_;
  return Rect{left, top, left + cell_width_, top + cell_height_};
}

void ScreenBuffer::repaint_row(int row) {
  if (!owner_) return;
  Rect r = cell_rect(row, column_offset_);
  r.right = area_.right;
  owner_->invalidate(r, (flags_ & ERASE_BACKGROUND) != 0);
}

void ScreenBuffer::repaint_cell(int row, int column) {
  if (owner_) owner_->invalidate(cell_rect(row, column), (flags_ & ERASE_BACKGROUND) != 0);
}

void ScreenBuffer::put_text(std::string_view text) {
  for (char c : text) put_char(c);
  // One request after the whole text covers what its characters changed.
  repaint_all();
}

void ScreenBuffer::clear() {
  for (int r = 0; r < rows_; ++r) {
    std::fill(cells_[r].begin(), cells_[r].end(), " ");
    std::fill(attributes_[r].begin(), attributes_[r].end(), attribute_);
  }
  cursor_row_ = cursor_column_ = 0;
  repaint_all();
}

// The cursor stays where it is, and the repaint is left to the caller.
void ScreenBuffer::clear_to_end_of_line() {
  if (cursor_column_ > 0 && cells_[cursor_row_][cursor_column_].empty())
    cells_[cursor_row_][cursor_column_ - 1] = " ";  // the left half of a wide character
  for (int c = cursor_column_; c < columns_; ++c) {
    cells_[cursor_row_][c] = " ";
    attributes_[cursor_row_][c] = attribute_;
  }
}

// A blank row is added for the one removed, so cells_ keeps rows_ rows; the cursor is for the
// caller to set.
void ScreenBuffer::scroll_up() {
  cells_.erase(cells_.begin());
  attributes_.erase(attributes_.begin());
  cells_.emplace_back(columns_, " ");
  attributes_.emplace_back(columns_, attribute_);
  repaint_all();
}

// Reads "12;5" as 12, then 5; a missing number is 0. The text must hold only digits and ';', which
// put_char sees to. The cap keeps n * 10 far from overflow however many digits come.
int ScreenBuffer::next_parameter() {
  int n = 0;
  while (parameter_read_position_ < parameter_text_.size() &&
         parameter_text_[parameter_read_position_] != ';') {
    n = std::min(n * 10 + (parameter_text_[parameter_read_position_] - '0'), 99999);
    ++parameter_read_position_;
  }
  if (parameter_read_position_ < parameter_text_.size()) ++parameter_read_position_;  // the ';'
  return n;
}

void ScreenBuffer::final_character(char c) {
  parameter_read_position_ = 0;
  switch (c) {
    case 'A': {
      // For the four cursor moves a missing count means 1, while a written 0 moves nothing. Moves
      // stop at the edge.
      int n = parameter_text_.empty() ? 1 : next_parameter();
      cursor_row_ = n >= cursor_row_ ? 0 : cursor_row_ - n;
      break;
    }
    case 'B': {
      int n = parameter_text_.empty() ? 1 : next_parameter();
      // With 25 rows and the cursor on row 20, a count of 5 or more ends on row 24, the last.
      cursor_row_ = n >= rows_ - cursor_row_ ? rows_ - 1 : cursor_row_ + n;
      break;
    }
    case 'C': {
      int n = parameter_text_.empty() ? 1 : next_parameter();
      cursor_column_ = n >= columns_ - cursor_column_ ? columns_ - 1 : cursor_column_ + n;
      break;
    }
    case 'D': {
      int n = parameter_text_.empty() ? 1 : next_parameter();
      cursor_column_ = cursor_column_ < n ? 0 : cursor_column_ - n;
      break;
    }
    case 'H': {
      int row = next_parameter();
      int column = next_parameter();
      // Positions arrive counted from 1. Missing ones are read as 0 and clamped, so a bare
      // "\033[H" goes to the top left.
      cursor_row_ = std::clamp(row - 1, 0, rows_ - 1);
      cursor_column_ = std::clamp(column - 1, 0, columns_ - 1);
      break;
    }
    case 'J':
      // Clears the whole screen and sends the cursor to the top left, whatever the parameter.
      clear();
      break;
    case 'K':
      clear_to_end_of_line();
      repaint_row(cursor_row_);
      break;
    // Bits 0 to 2 of the attribute are the foreground, bits 3 to 5 the background; code 1 sets
    // 0x80 and code 7 sets 0x40. An empty parameter or a 0 drops those two flags and keeps the
    // colours.
    case 'm': {
      if (parameter_text_.empty()) {
        attribute_ &= ~uint16_t(0xC0);
        break;
      }
      while (parameter_read_position_ < parameter_text_.size()) {
        int n = next_parameter();
        if (n == 0) {
          attribute_ &= ~uint16_t(0xC0);
        } else if (n == 1) {
          attribute_ |= 0x80;
        } else if (n == 7) {
          attribute_ |= 0x40;
        } else if (n >= 30 && n <= 37) {
          attribute_ = uint16_t((attribute_ & ~0x07) | (n - 30));
        } else if (n >= 40 && n <= 47) {
          // Code 44 gives 4, shifted to 0x20; the mask first removes the old background.
          attribute_ = uint16_t((attribute_ & ~0x38) | ((n - 40) << 3));
        }
      }
      break;
    }
    default:
      break;  // unknown sequences are ignored
  }
}

// The column is kept; only a '\r' or a wrap returns to column 0.
void ScreenBuffer::line_feed() {
  if (cursor_row_ + 1 >= rows_) {
    scroll_up();
    cursor_row_ = rows_ - 1;
  } else {
    ++cursor_row_;
  }
}

void ScreenBuffer::blank_cell(int row, int column) {
  std::vector<std::string>& cells = cells_[row];
  // Never half a wide character: its other half goes too.
  if (cells[column].empty() && column > 0) cells[column - 1] = " ";
  if (column + 1 < columns_ && cells[column + 1].empty()) cells[column + 1] = " ";
  cells[column] = " ";
}

void ScreenBuffer::write_glyph(const std::string& glyph) {
  platform::text::DecodedChar d = platform::text::decode_at(glyph, 0);
  int width = d.valid ? platform::text::char_width(d.code) : 1;
  // ASCII needs no test here, as text_character has already taken out its control characters.
  std::string shown = d.valid && (d.code < 0x80 || !platform::text::is_terminal_control(d.code))
                          ? glyph
                          : std::string("?");
  if (width == 0) {
    // A combining mark joins the character before it.
    if (last_row_ >= 0 && last_row_ < rows_ && last_column_ < columns_ &&
        !cells_[last_row_][last_column_].empty())
      cells_[last_row_][last_column_] += shown;
    return;
  }
  if (flags_ & ECHO_CELLS) repaint_cell(cursor_row_, cursor_column_);
  // On 80 columns a wide character at column 79 is replaced by a single blank.
  if (width == 2 && cursor_column_ + 1 >= columns_) {
    shown = " ", width = 1;  // no room for it in the last column
  }
  blank_cell(cursor_row_, cursor_column_);
  if (width == 2) blank_cell(cursor_row_, cursor_column_ + 1);
  cells_[cursor_row_][cursor_column_] = shown;
  // The empty string marks the right half; blank_cell and cells_text rely on it.
  if (width == 2) cells_[cursor_row_][cursor_column_ + 1].clear();
  // Noted before the cursor moves on, since a combining mark that follows belongs to this cell.
  last_row_ = cursor_row_;
  last_column_ = cursor_column_;
  for (int i = 0; i < width; ++i) {
    // Without AUTO_WRAP the cursor stays in the last column, and the next character overwrites the
    // one there.
    if (cursor_column_ + 1 < columns_) {
      ++cursor_column_;
    } else if (flags_ & AUTO_WRAP) {
      cursor_column_ = 0;
      line_feed();
    }
  }
}

// A character cut short by an ESC, an ASCII byte or a new lead byte is shown as one '?'.
void ScreenBuffer::flush_partial_character() {
  if (partial_.empty()) return;
  partial_.clear();
  write_glyph("?");
}

// Gathers a character byte by byte: E2 sets a length of 3, 82 is added, and AC completes it and
// has it written. A continuation byte with nothing begun, or a byte that can start no sequence, is
// a '?' at once.
void ScreenBuffer::utf8_byte(unsigned char c) {
  if ((c & 0xC0) == 0x80) {
    if (partial_.empty()) {
      write_glyph("?");
      return;
    }
    partial_ += char(c);
    if (partial_.size() == partial_length_) {
      std::string glyph;
      glyph.swap(partial_);
      platform::text::DecodedChar d = platform::text::decode_at(glyph, 0);
      // The right number of bytes may still be no valid character; then a single '?' stands for
      // them all.
      write_glyph(d.valid && d.length == int(glyph.size()) ? glyph : std::string("?"));
    }
    return;
  }
  flush_partial_character();
  size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  if (length == 0) {
    write_glyph("?");
    return;
  }
  partial_.assign(1, char(c));
  partial_length_ = length;
}

void ScreenBuffer::text_character(char c) {
  cursor_row_ = std::clamp(cursor_row_, 0, rows_ - 1);
  cursor_column_ = std::clamp(cursor_column_, 0, columns_ - 1);
  auto uc = static_cast<unsigned char>(c);
  if (uc >= 0x80) {
    utf8_byte(uc);
    return;
  }
  flush_partial_character();
  if (uc == 8 || uc == 127) {
    // Backspace and DEL also blank the cell they step back to; at column 0 they do nothing.
    if (cursor_column_ > 0) {
      --cursor_column_;
      blank_cell(cursor_row_, cursor_column_);
    }
  } else if (c == '\n') {
    line_feed();
  } else if (c == '\r') {
    cursor_column_ = 0;
  } else if (uc < 32) {
    // bell, tab and other control characters are not shown
  } else {
    write_glyph(std::string(1, c));
  }
}

// For "\033[1;32m" the ESC leads to state 1 and the '[' to state 2, "1;32" is gathered, and the
// 'm' returns to state 0 and is carried out.
void ScreenBuffer::put_char(char c) {
  int previous = parse_state_;
  if (previous == 0 && c == '\033') {
    // Flushed before the sequence runs, so the '?' lands where the character was begun and not
    // where the cursor is sent.
    flush_partial_character();
    parse_state_ = 1;
    return;
  }
  if (previous == 1 && c == '[') {
    parse_state_ = 2;
    parameter_text_.clear();
    return;
  }
  if (previous == 2 && ((c >= '0' && c <= '9') || c == ';')) {
    // Parameters beyond the 99 held characters are dropped.
    if (parameter_text_.size() < parameter_limit) parameter_text_ += c;
    return;
  }
  parse_state_ = 0;
  if (previous == 2) {
    final_character(c);
  } else {
    text_character(c);  // an ESC not followed by '[' is dropped
  }
}

// Half a wide character at either edge becomes a blank, so the text keeps its width and the cells
// after it stay in their columns.
std::string ScreenBuffer::cells_text(int row, int first, int count) const {
  std::string out;
  const std::vector<std::string>& cells = cells_[row];
  int end = std::min<int>(columns_, first + count);
  for (int c = std::max(0, first); c < end; ++c) {
    if (cells[c].empty()) {
      if (c == first) out += ' ';  // a wide character's right half, its left not shown
      continue;
    }
    // A wide character whose right half is not shown is a blank.
    if (c + 1 == end && c + 1 < columns_ && cells[c + 1].empty()) {
      out += ' ';
      continue;
    }
    out += cells[c];
  }
  return out;
}

void ScreenBuffer::paint(CellPainter& painter) const {
  if (flags_ & ERASE_BACKGROUND) {
    Rect r = area_;
    // The strip of the scroll bar is left out of the erasing.
    if (has_scroll_bar_) r.bottom -= scroll_bar_height;
    painter.erase(r);
  }
  int left = area_.left + 2;
  int top = area_.top + 2;
  // Rows held only because of the minimum, beyond those that fit, are not drawn.
  for (int row = first_row_shown_; row < requested_rows_ && row < rows_; ++row) {
    std::string text = cells_text(row, column_offset_, requested_columns_);
    int band_top = top + (row - first_row_shown_) * cell_height_;
    painter.draw_line(Rect{left, band_top, area_.right - 2, band_top + cell_height_}, text);
  }
}

void ScreenBuffer::horizontal_scroll(int code, int position) {
  int max = std::max(0, minimum_columns_ - requested_columns_);
  switch (code) {
    case LINE_LEFT:
      column_offset_ -= 1;
      break;
    case LINE_RIGHT:
      column_offset_ += 1;
      break;
    case PAGE_LEFT:
      column_offset_ -= requested_columns_;
      break;
    case PAGE_RIGHT:
      column_offset_ += requested_columns_;
      break;
    case TO_POSITION:
      column_offset_ = position;
      break;
    case TO_START:
      column_offset_ = 0;
      break;
    default:
      return;
  }
  // One clamp serves all the cases above: with a minimum of 80 columns and 60 that fit, a page to
  // the right from 0 gives 60 and is held at 20.
  column_offset_ = std::clamp(column_offset_, 0, max);
  if (has_scroll_bar_ && owner_)
    owner_->place_scroll_bar(
        Rect{area_.left, area_.bottom - scroll_bar_height, area_.right, area_.bottom},
        minimum_columns_ - requested_columns_ - 1, column_offset_);
  repaint_all();
}

}  // namespace orv
