#pragma once
// The progress meter box (METERBOX): a modeless window with a caption, a "%d%%" text and a
// bar, shown while a folder is read or a queue is worked. One meter at a time.

#include <string>
#include <string_view>

namespace orv {

// Opens the meter with `title` when none is open (a later title is ignored), then sets the
// percentage, clamped to 0-100.
void show_meter(std::string_view title, int percent);
// Destroys the open meter, if any.
void close_meter();

// What the meter shows, for the window binding and for tests.
struct MeterView {
  bool open = false;
  std::string title;
  int percent = 0;
  std::string percent_text;  // static 303: "%d%%"
};
const MeterView& meter_view();

// The bar rectangle for a client area of width x height, and the red (done) and green
// (remaining) parts of it at `percent`; at 0 % nothing is drawn.
struct MeterBar {
  int left, top, right, bottom;
  int red_right;   // red from left to red_right
  int green_left;  // green from green_left to right
};
MeterBar meter_bar(int width, int height, int percent);

// The window side of the meter: set by the program once its window system runs.
class MeterWindow {
 public:
  virtual ~MeterWindow() = default;
  virtual void open(std::string_view title) = 0;
  virtual void update(const MeterView& view) = 0;  // text 303 and an immediate bar repaint
  virtual void close() = 0;
};
void set_meter_window(MeterWindow* window);

}  // namespace orv
