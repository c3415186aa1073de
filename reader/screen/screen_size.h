#pragma once
// Screen size of the text screens, in rows and columns; start-up sets it from LINES and COLUMNS.

namespace orv {

extern int& LINES;
extern int& COLUMNS;

}  // namespace orv
