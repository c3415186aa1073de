#pragma once
// What the desktop painter reads of the window system: the top-level windows, their records
// and the icon templates. The model implements it for the backend; tests give plain records.

#include <string_view>
#include <vector>

#include "platform/win/dialog_template.h"
#include "platform/win/window_record.h"

namespace platform::win::tty {

class WindowSource {
 public:
  virtual ~WindowSource() = default;
  // Frame windows and dialogs, bottom first (the last is drawn on top).
  virtual std::vector<HWND> top_levels() const = 0;
  virtual const Window* window(HWND hwnd) const = 0;
  virtual HWND active() const = 0;
  virtual const IconTemplate* icon(std::string_view name) const = 0;
};

// The live window system.
class ModelWindowSource : public WindowSource {
 public:
  std::vector<HWND> top_levels() const override;
  const Window* window(HWND hwnd) const override;
  HWND active() const override;
  const IconTemplate* icon(std::string_view name) const override;
};

}  // namespace platform::win::tty
