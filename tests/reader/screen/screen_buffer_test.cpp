// The terminal grid and its ANSI interpreter.
#include "reader/screen/screen_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// Stands in for the window that owns the grid. Every invalidated rectangle is kept in order, but
// only the latest erase flag and scroll bar values; bar_max stays -1 until a bar is placed.
class Recorder : public ScreenBufferClient {
 public:
  void invalidate(const Rect& area, bool erase) override {
    invalidated.push_back(area);
    last_erase = erase;
  }
  void place_scroll_bar(const Rect& area, int range_max, int position) override {
    bar = area;
    bar_max = range_max;
    bar_position = position;
  }
  std::vector<Rect> invalidated;
  bool last_erase = false;
  Rect bar;
  int bar_max = -1, bar_position = -1;
};

class LinePainter : public CellPainter {
 public:
  void erase(const Rect&) override { ++erased; }
  void draw_line(const Rect& band, std::string_view text) override {
    bands.push_back(band);
    // The text arrives as a view, so it is copied to outlive the call.
    lines.emplace_back(text);
  }
  int erased = 0;
  std::vector<Rect> bands;
  std::vector<std::string> lines;
};

// A 25 x 80 grid with cells of one unit: the area is the grid plus the 3-unit border.
class Grid : public ::testing::Test {
 protected:
  // The area is 86 by 31 units; taking 3 from each side leaves 80 columns and 25 rows. owner is
  // declared before buffer so that it exists first and is destroyed last, since the buffer calls
  // it through this pointer.
  Grid() : buffer(Rect{0, 0, 86, 31}, &owner) {
    CellFont font;
    font.cell_width = 1;
    font.cell_height = 1;
    buffer.set_font(font);
    buffer.clear();
  }
  // Bytes go in one at a time, so an escape sequence or a UTF-8 character has to be held together
  // across calls.
  void feed(const std::string& s) {
    for (char c : s) buffer.put_char(c);
  }
  Recorder owner;
  ScreenBuffer buffer;
};

TEST_F(Grid, LaidOutToTheAreaLessItsBorder) {
  EXPECT_EQ(buffer.rows(), 25);
  EXPECT_EQ(buffer.columns(), 80);
}

TEST_F(Grid, CursorMovesAreClampedToTheGrid) {
  struct Row {
    const char* sequence;
    int start_row, start_column, row, column;
  };
  // Rows and columns in the table count from 0, those in the sequences from 1. So 26;1 asks for
  // row 25 and is held at 24, and 5 down from row 22 also stops at 24. A missing or zero parameter
  // acts as 1.
  const Row rows[] = {
      {"\033[26;1H", 0, 0, 24, 0}, {"\033[5B", 22, 0, 24, 0},
      {"\033[2B", 3, 0, 5, 0},     {"\033[B", 3, 0, 4, 0},
      {"\033[9A", 3, 5, 0, 5},     {"\033[A", 3, 5, 2, 5},
      {"\033[90C", 3, 5, 3, 79},   {"\033[3C", 3, 5, 3, 8},
      {"\033[7D", 3, 5, 3, 0},     {"\033[2D", 3, 5, 3, 3},
      {"\033[H", 3, 5, 0, 0},      {"\033[;H", 3, 5, 0, 0},
      {"\033[4;21H", 0, 0, 3, 20}, {"\033[0;0H", 9, 9, 0, 0},
      {"\033[4;21z", 2, 2, 2, 2},  // unknown final: ignored
  };
  for (const auto& r : rows) {
    feed("\033[" + std::to_string(r.start_row + 1) + ";" + std::to_string(r.start_column + 1) +
         "H");
    feed(r.sequence);
    // Adding 1 to the sequence skips its escape byte, which would upset the failure output.
    EXPECT_EQ(buffer.cursor_row(), r.row) << r.sequence + 1;
    EXPECT_EQ(buffer.cursor_column(), r.column) << r.sequence + 1;
  }
}

TEST_F(Grid, TheLastColumnIsOverwrittenWithoutWrap) {
  // After 80 letters the cursor stays on column 79, so the b replaces the last a. With wrap on,
  // the c is written there first and the cursor then moves to the start of row 3.
  feed("\033[3;1H" + std::string(80, 'a') + "b");
  EXPECT_EQ(buffer.row_text(2), std::string(79, 'a') + "b");
  EXPECT_EQ(buffer.cursor_row(), 2);
  EXPECT_EQ(buffer.cursor_column(), 79);
  buffer.set_wrap(true);
  feed("c");
  EXPECT_EQ(buffer.cursor_row(), 3);
  EXPECT_EQ(buffer.cursor_column(), 0);
}

// UTF-8 arrives a byte at a time: a cell a character, two for a wide one, none for a mark.
TEST_F(Grid, Utf8CharactersFillTheirCells) {
  struct Row {
    const char* name;
    std::string text;
    std::string row;  // the row's first cells
    int column;       // the cursor after it
  } rows[] = {
      {"two-byte characters", "Grüße", "Grüße", 5},
      {"wide characters", "日本x", "日本x", 5},
      {"a combining mark", "e\xCC\x81!", "e\xCC\x81!", 2},
      {"a Latin-1 byte", "caf\xE9!", "caf?!", 5},
      {"a sequence cut by a plain byte",
       "a\xE6\x97"
       "b",
       "a?b", 3},
      {"a sequence cut by an escape", "a\xC3\033[1;3Hz", "a?z", 3},
      {"a stray continuation byte",
       "a\x9F"
       "b",
       "a?b", 3},
      {"four bytes", "\xF0\x9F\x98\x80.", "\xF0\x9F\x98\x80.", 3},
      {"a C1 control",
       "a\xC2\x9B"
       "1m",
       "a?1m", 4},
      {"bidi controls take a cell as a mark", "a\u202Eb\u2067c\u200Fd\u061C", "a?b?c?d?", 8},
  };
  for (const Row& r : rows) {
    buffer.clear();
    // A broken or refused sequence shows one ? and the byte that cut it short is still processed:
    // after \xC3 the escape moves the cursor to column 2, where z lands. The C1 control U+009B
    // does not start an escape sequence, so its 1m is printed.
    feed(r.text);
    EXPECT_EQ(buffer.row_text(0).substr(0, r.row.size()), r.row) << r.name;
    EXPECT_EQ(buffer.cursor_column(), r.column) << r.name;
  }
  // Writing over half of a wide character blanks its other half.
  buffer.clear();
  // The two characters fill columns 0 to 3, and x goes to column 1, the right half of the first.
  // Column 0 becomes blank, while the second keeps columns 2 and 3, the latter stored as an empty
  // string.
  feed("日本\033[1;2Hx");
  EXPECT_EQ(buffer.row_text(0).substr(0, 6), " x本 ");
  EXPECT_EQ(buffer.cell(0, 2), "本");
  EXPECT_EQ(buffer.cell(0, 3), "");
  // No room in the last column for a wide character.
  feed("\033[1;80H語");
  EXPECT_EQ(buffer.cell(0, 79), " ");
}

TEST_F(Grid, LineFeedOnTheLastRowScrolls) {
  // Everything moves up one row: first is lost, last goes from row 24 to 23, and the cursor stays
  // on the new blank row 24.
  feed("\033[1;1Hfirst\033[2;1Hsecond\033[25;1Hlast\n");
  EXPECT_EQ(buffer.row_text(0).substr(0, 6), "second");
  EXPECT_EQ(buffer.row_text(23).substr(0, 4), "last");
  EXPECT_EQ(buffer.row_text(24), std::string(80, ' '));
  EXPECT_EQ(buffer.cursor_row(), 24);
}

TEST_F(Grid, AttributesChangeButTheCellsKeepTheirs) {
  uint16_t before = buffer.cell_attribute(0, 0);
  feed("\033[31;47m");
  // The foreground colour takes the low three bits and the background the next three, so 31 and 47
  // give 1 + 56 = 57. Bold and reverse together set 0xC0, which an empty m clears again.
  EXPECT_EQ(buffer.attribute(), (1 | 7 << 3));
  feed("\033[1;7m");
  EXPECT_EQ(buffer.attribute() & 0xC0, 0xC0);
  feed("\033[m");
  EXPECT_EQ(buffer.attribute(), (1 | 7 << 3));  // colours kept
  feed("\033[1;1HX\033[99m");
  EXPECT_EQ(buffer.cell(0, 0), "X");
  EXPECT_EQ(buffer.cell_attribute(0, 0), before);  // characters only are stored
  LinePainter painter;
  buffer.paint(painter);
  EXPECT_EQ(painter.lines[0].substr(0, 1), "X");
}

TEST_F(Grid, EscapeWithoutBracketShowsTheCharacter) {
  // The escape is dropped and the x printed as ordinary text.
  feed("\033[1;1H\033x");
  EXPECT_EQ(buffer.cell(0, 0), "x");
}

TEST_F(Grid, ControlCharactersAndBackspace) {
  // The tab and the bell take no cell, so c lands in column 2; the backspace then blanks it and d
  // takes its place.
  feed("\033[1;1Hab\tc\007\bd");
  EXPECT_EQ(buffer.row_text(0).substr(0, 4), "abd ");
  // At column 0 the DEL has nowhere to go back to, so the cursor must stay there.
  feed("\r\177");
  EXPECT_EQ(buffer.cursor_column(), 0);
  feed("\033[1;3H\b");
  EXPECT_EQ(buffer.row_text(0).substr(0, 3), "a d");  // the cell backed over is blanked
}

TEST_F(Grid, ClearsAndTheLineRepaint) {
  feed("\033[1;1Hhello\033[1;3H\033[K");
  EXPECT_EQ(buffer.row_text(0).substr(0, 5), "he   ");
  feed("\033[2J");
  EXPECT_EQ(buffer.row_text(0), std::string(80, ' '));
  EXPECT_EQ(buffer.cursor_row(), 0);
  owner.invalidated.clear();
  feed("\033[3;1H\033[K");
  ASSERT_FALSE(owner.invalidated.empty());
  // The grid's origin lies 2 units into the area, so row 2 with cells one unit high begins at 4.
  EXPECT_EQ(owner.invalidated.back().top, 2 + 2);  // the row's band only
}

TEST_F(Grid, OverlongParametersAreCutAt99Characters) {
  // The 99 characters kept are all zeros, which act as row 1, index 0. Had the 5 counted, the
  // cursor would be on row 4.
  feed("\033[" + std::string(150, '0') + "5;3H");
  EXPECT_EQ(buffer.cursor_row(), 0);  // the 5 and what follows were dropped
}

TEST_F(Grid, GrowingTheAreaFillsNewCellsUntilCleared) {
  // One more unit each way gives 81 columns and 26 rows. Cells in the new row hold + and those
  // added to old rows hold a dot, until clear() blanks them.
  buffer.set_area(Rect{0, 0, 87, 32});
  EXPECT_EQ(buffer.rows(), 26);
  EXPECT_EQ(buffer.row_text(25), std::string(81, '+'));
  EXPECT_EQ(buffer.row_text(0).substr(80), ".");
  buffer.clear();
  EXPECT_EQ(buffer.row_text(25), std::string(81, ' '));
}

TEST_F(Grid, EchoRepaintsEachWrittenCell) {
  // set_echo returns the earlier setting. With echo on, writing z at row 1, column 3 asks for
  // exactly that cell, offset by the origin of 2, and the cursor move before it asks for nothing.
  EXPECT_FALSE(buffer.set_echo(true));
  owner.invalidated.clear();
  feed("\033[2;4Hz");
  ASSERT_EQ(owner.invalidated.size(), 1u);
  EXPECT_EQ(owner.invalidated[0], (Rect{2 + 3, 2 + 1, 2 + 4, 2 + 2}));
  EXPECT_TRUE(buffer.set_echo(false));
}

TEST_F(Grid, ScrollBarWhenNarrowerThanTheMinimum) {
  buffer.set_minimum(25, 100);
  buffer.allow_scroll_bar(true);
  buffer.set_erase_background(true);
  // The layout is worked out after the settings above are in place. The grid then takes the
  // minimum of 100 columns although only 80 fit, which leaves 20 to scroll over; paging right ends
  // at offset 20.
  buffer.layout();
  EXPECT_EQ(owner.bar_max, 100 - 80 - 1);
  EXPECT_EQ(buffer.columns(), 100);
  buffer.horizontal_scroll(ScreenBuffer::PAGE_RIGHT, 0);
  EXPECT_EQ(buffer.column_offset(), 20);
  buffer.horizontal_scroll(ScreenBuffer::LINE_LEFT, 0);
  EXPECT_EQ(buffer.column_offset(), 19);
  buffer.horizontal_scroll(ScreenBuffer::TO_START, 0);
  EXPECT_EQ(buffer.column_offset(), 0);
  LinePainter painter;
  buffer.paint(painter);
  EXPECT_EQ(painter.erased, 1);
  // Only the visible 80 of the 100 columns are painted.
  EXPECT_EQ(painter.lines[0].size(), 80u);
}

}  // namespace
}  // namespace orv
