#pragma once
// What the reader core asks of the window front end: the screen hook around commands, the
// caption, a repaint of the message list, the yes/no dialogs of the pager and the MIME viewer.
// The folder box implements it; without one the defaults do nothing and every question is
// answered No.

#include <string>
#include <string_view>

#include "reader/core/header_fields.h"

namespace orv {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // A command starts; `code` says whether it needs the terminal window (see dispatch.h).
  virtual void screen_hook(std::string_view /*title*/, int /*code*/) {}
  // The folder box's caption (the index title) and the terminal window's (the pager title).
  virtual void set_caption(std::string_view /*caption*/) {}
  virtual void set_terminal_caption(std::string_view /*caption*/) {}
  // The index page or a message's line changed.
  virtual void repaint_index() {}
  // QUERYBOX: 1 for Yes, 0 otherwise. PGPBOX: 2 or 0. PEMBOX: 3 or 0.
  virtual int ask_multimedia() { return 0; }
  virtual int ask_pgp() { return 0; }
  virtual int ask_pem() { return 0; }
  // Starts the MIME viewer on `file` and waits for it; returns 1.
  virtual int view_with_mime_viewer(const std::string& /*file*/) { return 1; }
  // A command that runs without the terminal window (composing) is about to draw a text
  // screen: the window is shown, until the command ends, unless it is up already.
  virtual void show_terminal_for(std::string_view /*title*/) {}
  // A scrambled message is about to be shown: asks for its key and sets the scrambler up.
  virtual void prompt_for_decryption_key() {}
  // One line of an "[encode]" section of the message shown, unscrambled in place.
  virtual void unscramble_line(std::string& /*line*/) {}
  // Starts the MIME composer on the message file `file` and waits for it; returns 0.
  virtual int compose_with_mime_composer(const std::string& /*file*/) { return 0; }
  // TOBOX: 1 Ok (fields read back), 2 Cancel. VERIFYBOX: 1 Send, 2 Cancel, 321 Edit text,
  // 322 Edit Headers (fields read back for all but Cancel).
  virtual int enter_details(HeaderFields& /*fields*/) { return 2; }
  virtual int verify_send(HeaderFields& /*fields*/) { return 2; }
};

// The front end in use (a do-nothing one until set_front_end).
FrontEnd& front_end();
// Makes `front` current (null restores the default) and returns the previous one.
FrontEnd* set_front_end(FrontEnd* front);

}  // namespace orv
