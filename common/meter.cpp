/*
 * Keeps the state of the one progress meter and passes each change on to the window, if one is
 * set. The view is changed before the window is told, so it is right even without a window.
 */
#include "common/meter.h"

#include <algorithm>

namespace orv {

namespace {
MeterView view;
MeterWindow* window = nullptr;
}  // namespace

void set_meter_window(MeterWindow* w) { window = w; }

const MeterView& meter_view() { return view; }

void show_meter(std::string_view title, int percent) {
  if (!view.open) {
    view.open = true;
    view.title = std::string(title);
    view.percent = 0;
    view.percent_text = "0%";
    if (window) {
      window->open(view.title);
      window->update(view);
    }
  }
  view.percent = std::clamp(percent, 0, 100);
  view.percent_text = std::to_string(view.percent) + "%";
  if (window) window->update(view);
}

void close_meter() {
  if (!view.open) return;
  view = MeterView{};
  if (window) window->close();
}

MeterBar meter_bar(int width, int height, int percent) {
  percent = std::clamp(percent, 0, 100);
  MeterBar bar;
  bar.left = width / 10;
  bar.right = width - width / 10;
  bar.top = height * 3 / 5;
  bar.bottom = bar.top + height / 5;
  int span = bar.right - bar.left;
  // Width 40 at 33 % gives left 4, right 36, red_right 14 and green_left 15. Both quotients round
  // down, so red and green never overlap.
  bar.red_right = bar.left + span * percent / 100;
  bar.green_left = bar.right - span * (100 - percent) / 100;
  return bar;
}

}  // namespace orv
