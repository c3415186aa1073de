/*
 * Shows the meter as a dialog that paints itself from the last percentage it was given. open()
 * creates the dialog, update() stores the percentage and forces a repaint, and the paint handler
 * asks meter_bar() where the bar goes. A handle of 0 means there is no dialog, and update() then
 * does nothing.
 */
#include "common/meter_box.h"

#include <algorithm>

#include "platform/win/win.h"

namespace orv {

namespace pw = platform::win;

namespace {

class MeterBox : public MeterWindow {
 public:
  explicit MeterBox(pw::HWND owner) : owner_(owner) {}
  ~MeterBox() override { close(); }

  void open(std::string_view title) override {
    close();
    // The handler captures this, so the dialog must not outlive the box; the destructor sees to
    // that through close().
    dialog_ = pw::CreateDialog("METERBOX", owner_,
                               [this](pw::HWND d, pw::UINT m, pw::WPARAM, pw::LPARAM) {
                                 if (m != pw::WM_PAINT) return false;
                                 paint(d);
                                 return true;
                               });
    if (dialog_ == 0) return;
    pw::SetWindowText(dialog_, title);
    pw::ShowWindow(dialog_, pw::SW_SHOWNA);
    pw::UpdateWindow(dialog_);
  }

  void update(const MeterView& view) override {
    if (dialog_ == 0) return;
    percent_ = view.percent;
    pw::SetDlgItemText(dialog_, 303, view.percent_text);
    pw::InvalidateRect(dialog_);
    pw::UpdateWindow(dialog_);  // the bar is repainted at once
  }

  void close() override {
    // The window may already be gone while the handle is still held, so it is checked first.
    if (dialog_ != 0 && pw::IsWindow(dialog_)) pw::DestroyWindow(dialog_);
    dialog_ = 0;
  }

 private:
  void paint(pw::HWND d) {
    pw::CellPainter painter = pw::BeginPaint(d);
    painter.erase();
    if (percent_ > 0) {
      MeterBar bar = meter_bar(painter.columns(), painter.rows(), percent_);
      // In 4 rows the bar has top 2 and bottom 2; it still gets one row.
      int rows = std::max(1, bar.bottom - bar.top);
      painter.fill(bar.top, bar.left, rows, bar.red_right - bar.left, ' ',
                   pw::cell_attribute(7, 1));
      painter.fill(bar.top, bar.green_left, rows, bar.right - bar.green_left, ' ',
                   pw::cell_attribute(7, 2));
    }
    pw::EndPaint(d, painter);
  }

  pw::HWND owner_;
  pw::HWND dialog_ = 0;
  int percent_ = 0;
};

}  // namespace

std::unique_ptr<MeterWindow> make_meter_box(pw::HWND owner) {
  return std::make_unique<MeterBox>(owner);
}

}  // namespace orv
