#pragma once

namespace orv {

// The clock-driven part of the spooler window: what idle processing does while the window is
// minimized (fetch every 30 s, send every 45 s, check the icon every 5 s) and which icon a
// minimized window paints. No window calls here, so the rules can be tested with a clock of
// the test's own.

enum class SpoolerIcon { none, mail, no_mail, error };

const char* spooler_icon_name(SpoolerIcon icon);  // the template name: "MAIL", "NOMAIL", "ERRMAIL"

struct IdleActions {
  bool redraw_icon = false;
  bool fetch = false;  // post Fetch and Show Queue
  bool send = false;   // post Send Next
};

class SpoolerSchedule {
 public:
  static constexpr long fetch_interval = 30;
  static constexpr long send_interval = 45;
  static constexpr long icon_check_interval = 5;

  // Start-up: nothing runs on the clock until started().
  void start(long now);
  void started() { busy_ = 0; }

  // One round of idle processing at `now` (seconds).
  IdleActions on_idle(long now, bool minimized, bool mail_waiting);

  // Picks the icon a minimized window shows from now on; remembered as the last icon. With the
  // error state set it alternates between the error icon and the mail or no-mail icon, so it
  // blinks at the pace of the icon check.
  SpoolerIcon next_icon(bool mail_waiting);
  // The icon to paint: the last one picked (one is picked when there is none yet). Repaints for
  // other reasons, such as a new message line, leave the blinking alone.
  SpoolerIcon paint_icon(bool mail_waiting);

  // Sets the error state; true when it was not set before.
  bool set_error();
  void dismiss_error() { error_ = false; }
  bool error() const { return error_; }
  SpoolerIcon last_icon() const { return last_icon_; }

 private:
  int busy_ = -1;
  bool error_ = false;
  SpoolerIcon last_icon_ = SpoolerIcon::none;
  long last_fetch_ = 0;
  long last_send_ = 0;
  long last_icon_check_ = 0;
};

}  // namespace orv
