#pragma once
// TRANSITIONAL: the old names of the shared screen's size in rows and columns
// (TextScreen::lines and columns), for callers not yet passed a screen.

namespace orv {

extern int& LINES;
extern int& COLUMNS;

}  // namespace orv
