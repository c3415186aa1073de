#pragma once
// What the reader asks of its windows: the screen hook around commands, the captions, a repaint
// of the message list, and the dialogs. Windows and dialogs only: an operation of a higher layer
// is called directly by the code that drives it. The reader holds the front end it reports to
// (Reader::front), set by the program or a test fixture; without one the defaults below apply:
// nothing is shown and every question is answered No.

#include <string>
#include <string_view>

#include "platform/win/win_types.h"
#include "reader/core/header_fields.h"

namespace orv {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // A command starts; `code` says whether it needs the terminal window (see ScreenHookCode of
  // reader/commands/dispatch.h).
  virtual void screen_hook(std::string_view /*title*/, int /*code*/) {}
  // The folder box's caption (the index title) and the terminal window's (the pager title).
  virtual void set_caption(std::string_view /*caption*/) {}
  virtual void set_terminal_caption(std::string_view /*caption*/) {}
  // The index page or a message's line changed.
  virtual void repaint_index() {}
  // Redraw the index line of message n (1-based) when it is on the page.
  virtual void redraw_index_line(int /*n*/) {}
  // The window that owns the dialogs of start-up (the login box, the creation question).
  virtual platform::win::HWND startup_dialog_owner() { return 0; }

  // QUERYBOX: 1 for Yes, 0 otherwise. PGPBOX: 2 or 0. PEMBOX: 3 or 0.
  virtual int ask_multimedia() { return 0; }
  virtual int ask_pgp() { return 0; }
  virtual int ask_pem() { return 0; }
  // A yes/no dialog of leaving a folder built from `template_name` ("DELBOX", "RECBOX",
  // "KEEPBOX") asking `question`: 'y', 'n', or 'q' when it could not be asked (the caller
  // abandons). Default: the window system's modal dialog from the template.
  virtual int ask_yes_no(std::string_view template_name, std::string_view question);
  // Starts the MIME viewer on `file` and waits for it; returns 1.
  virtual int view_with_mime_viewer(const std::string& /*file*/) { return 1; }
  // A command that runs without the terminal window (composing) is about to draw a text
  // screen: the window is shown, until the command ends, unless it is up already.
  virtual void show_terminal_for(std::string_view /*title*/) {}
  // Starts the MIME composer on the message file `file` and waits for it; returns 0.
  virtual int compose_with_mime_composer(const std::string& /*file*/) { return 0; }
  // TOBOX: 1 Ok (fields read back), 2 Cancel. VERIFYBOX: 1 Send, 2 Cancel, 321 Edit text,
  // 322 Edit Headers (fields read back for all but Cancel).
  virtual int enter_details(HeaderFields& /*fields*/) { return 2; }
  virtual int verify_send(HeaderFields& /*fields*/) { return 2; }

  // The options file is missing: CONFIGBOX, showing the two paths that would be made (native
  // paths); true for "Yes / Ok".
  virtual bool ask_create_options(const std::string& /*first*/, const std::string& /*second*/) {
    return false;
  }
  // A notice of the options reading ("Trace" boxes of batch mode).
  virtual void options_notice(const char* /*text*/, const char* /*caption*/) {}

  // The program ends with `code` after this (the window system gives the terminal back).
  virtual void program_ending(int /*code*/) {}
};

// The front end that answers when a reader holds none: nothing shown, every question No.
FrontEnd& no_front_end();

}  // namespace orv
