/*
 * Decides from the times it is handed when a minimized spooler window should fetch, send or redraw
 * its icon, and which icon that is. on_idle() only reports that a redraw is due; next_icon() then
 * moves the icon on, while paint_icon() repeats the last choice.
 */
#include "spooler/spooler_schedule.h"

namespace orv {

const char* spooler_icon_name(SpoolerIcon icon) {
  switch (icon) {
    case SpoolerIcon::mail:
      return "MAIL";
    case SpoolerIcon::no_mail:
      return "NOMAIL";
    case SpoolerIcon::error:
      return "ERRMAIL";
    case SpoolerIcon::none:
      break;
  }
  return "NOMAIL";
}

void SpoolerSchedule::start(long now) {
  busy_ = -1;
  // Counting from now delays the first fetch: started at 100, it comes at 131 at the earliest, not
  // at 130.
  last_fetch_ = last_send_ = last_icon_check_ = now;
  last_icon_ = SpoolerIcon::none;
}

IdleActions SpoolerSchedule::on_idle(long now, bool minimized, bool mail_waiting) {
  IdleActions actions;
  if (busy_ != -1 && minimized && now - last_icon_check_ > icon_check_interval) {
    SpoolerIcon waiting = mail_waiting ? SpoolerIcon::mail : SpoolerIcon::no_mail;
    // With the error set this holds at every check, since the last icon cannot be both the error
    // icon and the waiting one.
    actions.redraw_icon = (error_ && last_icon_ != SpoolerIcon::error) || last_icon_ != waiting;
    last_icon_check_ = now;
  }
  if (busy_ == 0 && minimized && now - last_fetch_ > fetch_interval) {
    actions.fetch = true;
    last_fetch_ = now;
  }
  if (busy_ == 0 && minimized && now - last_send_ > send_interval) {
    actions.send = true;
    last_send_ = now;
  }
  return actions;
}

SpoolerIcon SpoolerSchedule::paint_icon(bool mail_waiting) {
  return last_icon_ == SpoolerIcon::none ? next_icon(mail_waiting) : last_icon_;
}

SpoolerIcon SpoolerSchedule::next_icon(bool mail_waiting) {
  if (error_ && last_icon_ != SpoolerIcon::error) {
    last_icon_ = SpoolerIcon::error;
  } else {
    last_icon_ = mail_waiting ? SpoolerIcon::mail : SpoolerIcon::no_mail;
  }
  return last_icon_;
}

bool SpoolerSchedule::set_error() {
  bool was = error_;
  error_ = true;
  return !was;
}

}  // namespace orv
