#pragma once
// UTF-8 text laid into a row of character cells, one character a cell, two for a wide one:
// the shared rule of the cell painter (windows' own cells) and the tty canvas.
//
// A cell type has `std::string text`, `bool tail` (the right half of a wide character) and
// `CellAttribute attribute`. Writing over half of a wide character blanks its other half, so a
// row never holds a half character.

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/window_record.h"

namespace platform::win::detail {

struct Glyph {
  std::string text;  // one character and the combining marks after it
  int width = 1;     // 1 or 2
};

// Control characters become a blank, bytes that are not UTF-8 and the C1 and bidirectional
// controls a '?' (never the control itself); a combining mark with
// nothing before it sits on a blank.
std::vector<Glyph> glyphs_of(std::string_view text);

// Puts one glyph at `column` of a row of `columns` cells; false when it did not fit (a wide
// glyph in the last cell leaves a blank there).
template <typename CellT>
bool place_glyph(CellT* row, int columns, int column, const Glyph& glyph, CellAttribute attribute) {
  if (column < 0 || column >= columns) return false;
  auto blank = [&](int c) {
    row[c].text = " ";
    row[c].tail = false;
  };
  // Halves of wide characters that this write cuts.
  if (row[column].tail && column > 0) blank(column - 1);
  int end = column + glyph.width;
  if (end < columns && row[end].tail) blank(end);
  if (end > columns) {
    blank(column);
    row[column].attribute = attribute;
    return false;
  }
  row[column].text = glyph.text;
  row[column].tail = false;
  row[column].attribute = attribute;
  if (glyph.width == 2) {
    row[column + 1].text.clear();
    row[column + 1].tail = true;
    row[column + 1].attribute = attribute;
  }
  return true;
}

// The row's characters as UTF-8, tails left out; cells never painted (empty text, no tail)
// read as `unpainted`.
template <typename CellT>
std::string row_utf8(const CellT* row, int columns, char unpainted = ' ') {
  std::string out;
  for (int c = 0; c < columns; ++c) {
    if (row[c].tail) continue;
    if (row[c].text.empty()) {
      out += unpainted;
    } else {
      out += row[c].text;
    }
  }
  return out;
}

}  // namespace platform::win::detail
