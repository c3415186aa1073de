#pragma once
// The viewer's main window, MMDISPLAYBOX ("Multi-Media Mail Display"): the Info list, the
// parts found by the walk, the selected part's command, mode, file extension and output
// filter, and the actions File As, Do One, Do All and Done. Closing it ends the program.

#include <memory>
#include <string>

#include "mime/tarvo.h"
#include "mime/viewer/part_player.h"
#include "platform/win/win_types.h"

namespace mime::viewer {

class DisplayBox {
 public:
  // `walker` is the engine that walked the message; it must outlive the box.
  explicit DisplayBox(Tarvo& walker) : walker_(walker) {}

  // Creates and shows the box; 0 when the template is missing.
  platform::win::HWND create();
  platform::win::HWND hwnd() const { return box_; }

 private:
  bool on_message(platform::win::HWND d, platform::win::UINT m, platform::win::WPARAM w,
                  platform::win::LPARAM l);
  void init();
  void show_part();
  void show_mode_help(int id);
  void show_part_mode();
  int selected() const;

  Tarvo& walker_;
  platform::win::HWND box_ = 0;
  std::unique_ptr<PartPlayer> player_;
};

}  // namespace mime::viewer
