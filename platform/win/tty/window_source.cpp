/*
 * Answers what the desktop painter asks about windows and icons by passing each question to the
 * live window system, keeping no state itself.
 */
#include "platform/win/tty/window_source.h"

#include "platform/win/window.h"

namespace platform::win::tty {

std::vector<HWND> ModelWindowSource::top_levels() const { return z_order(); }
const Window* ModelWindowSource::window(HWND hwnd) const { return find_window(hwnd); }
HWND ModelWindowSource::active() const { return GetActiveWindow(); }
const IconTemplate* ModelWindowSource::icon(std::string_view name) const {
  return find_icon_template(name);
}

}  // namespace platform::win::tty
