#pragma once
// The "Orv Terminal" frame window as the folder box uses it: a 25 by 80 ScreenBuffer shown in a
// window of its own, with the one-key input slot the text screens read from. While it exists
// it is the terminal port of the screen primitives.
//
// Special keys (arrows, Home, End, Page Up/Down) enter the slot as a 0 followed by their scan
// code, which read_key turns into cursor sequences.

#include <memory>
#include <string_view>

#include "platform/win/cell_painter.h"
#include "platform/win/win_types.h"
#include "reader/screen/screen_buffer.h"
#include "reader/screen/terminal_port.h"
#include "reader/screen/text_screen.h"

namespace orv {

// Who keeps the terminal window: told when a key is to be read while the window is hidden or
// another window has the keyboard, so that the question is seen and answered where it is asked.
class TerminalKeeper {
 public:
  virtual ~TerminalKeeper() = default;
  virtual void bring_terminal_forward() = 0;
};

class OrvTerminal : public TerminalPort, public ScreenBufferClient {
 public:
  // Creates the window (hidden) owned by `owner`; null when the window system refuses. The
  // window becomes the port of `screen` and takes the process's standard output; both are put
  // back as they were when it goes.
  static std::unique_ptr<OrvTerminal> create(TextScreen& screen, platform::win::HWND owner,
                                             int rows, int columns,
                                             TerminalKeeper* keeper = nullptr);
  ~OrvTerminal() override;

  platform::win::HWND hwnd() const { return hwnd_; }
  ScreenBuffer& buffer() { return *buffer_; }
  void show();
  void hide();
  // Lays the grid out again at another size (the cells kept where both sizes overlap).
  void set_grid_size(int rows, int columns);
  // Clears the grid and allows the scroll bar, as a command starts.
  void reset_screen();
  void write(std::string_view text);  // straight into the grid
  bool slot_empty() const { return slot_ == 0 && pending_scan_ == 0; }
  void put_key(int key);  // a later key overwrites an unread one

  // TerminalPort.
  void put_char(char c) override;
  void request_repaint() override;
  int read_key() override;
  bool key_waiting() override;
  bool key_ready() override;
  bool set_echo(bool on) override;

  // ScreenBufferClient.
  void invalidate(const Rect& area, bool erase) override;

 private:
  OrvTerminal() = default;
  platform::win::LRESULT on_message(platform::win::UINT message, platform::win::WPARAM wparam,
                                    platform::win::LPARAM lparam);
  void paint();
  void paint_row(platform::win::CellPainter& painter, int row);
  int take_key();

  platform::win::HWND hwnd_ = 0;
  std::unique_ptr<ScreenBuffer> buffer_;
  int slot_ = 0;                  // 0 empty, a key, or -1 once the message loop has ended
  int pending_scan_ = 0;          // the scan code that follows a 0 in the slot
  TextScreen* screen_ = nullptr;  // whose port this is
  TerminalPort* previous_port_ = nullptr;
  TerminalPort* previous_output_ = nullptr;
  TerminalKeeper* keeper_ = nullptr;
};

}  // namespace orv
