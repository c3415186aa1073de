/*
 * Carries data between the dialog's controls, a LoginRecord and LoginBoxLogic, which takes the
 * decisions. The buttons other than Cancel follow one path: read_fields() copies the controls to
 * the record, the logic is called, and then the box either closes with 1 or show() writes messages
 * and changed fields back. reader_login() skips the box when the user is already known.
 */
#include "common/login_box.h"

#include <cstdlib>

#include "common/profile.h"
#include "platform/win/win.h"

namespace orv {

namespace pw = platform::win;

namespace {

struct Box {
  LoginRecord& record;
  LoginBoxLogic logic;
};

// Must run before the logic judges what was typed, for the record does not follow the controls by
// itself.
void read_fields(pw::HWND d, LoginRecord& r) {
  r.user_name = pw::GetDlgItemText(d, LOGIN_USER_ID, int(login_name_limit));
  r.password = pw::GetDlgItemText(d, LOGIN_PASSWORD_ID, int(login_name_limit));
  r.mail_server = pw::GetDlgItemText(d, LOGIN_MAIL_SERVER_ID, int(login_field_limit));
  r.orv_dir = pw::GetDlgItemText(d, LOGIN_ORV_DIR_ID, int(login_field_limit));
  r.home_dir = pw::GetDlgItemText(d, LOGIN_HOME_DIR_ID, int(login_field_limit));
  r.cut_to_limits();
}

void show(pw::HWND d, Box& box) {
  pw::list_reset(d, LOGIN_MESSAGES_ID);
  for (const auto& line : box.logic.messages()) pw::list_insert(d, LOGIN_MESSAGES_ID, -1, line);
  // Messages are renewed on each call, the fields only when the logic changed them, so what the
  // user typed stays, as after a wrong old password in change_password().
  if (!box.logic.fields_changed()) return;
  const LoginRecord& r = box.record;
  pw::SetDlgItemText(d, LOGIN_USER_ID, r.user_name);
  pw::SetDlgItemText(d, LOGIN_PASSWORD_ID, r.password);
  pw::SetDlgItemText(d, LOGIN_MAIL_SERVER_ID, r.mail_server);
  pw::SetDlgItemText(d, LOGIN_ORV_DIR_ID, r.orv_dir);
  pw::SetDlgItemText(d, LOGIN_HOME_DIR_ID, r.home_dir);
  box.logic.fields_shown();
}

}  // namespace

int login_box(pw::HWND owner, LoginRecord& record) {
  Box box{record, LoginBoxLogic(record)};
  return pw::DialogBox(
      "LOGINBOX", owner, [&box](pw::HWND d, pw::UINT message, pw::WPARAM w, pw::LPARAM) -> bool {
        switch (message) {
          case pw::WM_INITDIALOG:
            pw::edit_limit_text(d, LOGIN_USER_ID, int(login_name_limit));
            pw::edit_limit_text(d, LOGIN_PASSWORD_ID, int(login_name_limit));
            for (int id : {LOGIN_MAIL_SERVER_ID, LOGIN_ORV_DIR_ID, LOGIN_HOME_DIR_ID})
              pw::edit_limit_text(d, id, int(login_field_limit));
            {
              // The caption comes from the program's template, less the '&' that marks its access
              // key: "&Done" gives "Done". It must be set before open(), which builds the
              // instructions from it.
              std::string label = pw::GetDlgItemText(d, LOGIN_FINISH_ID, 32);
              std::erase(label, '&');
              if (!label.empty()) box.logic.set_finish_label(label);
            }
            box.logic.open();
            show(d, box);
            return true;
          case pw::WM_COMMAND:
            switch (pw::command_id(w)) {
              case LOGIN_CONTINUE_ID:
                read_fields(d, box.record);
                // False also when a known user's profile was just filled in: the box stays open to
                // show it.
                if (box.logic.enter_key()) {
                  pw::EndDialog(d, 1);
                } else {
                  show(d, box);
                }
                return true;
              case LOGIN_FINISH_ID:
                read_fields(d, box.record);
                if (box.logic.finish()) {
                  pw::EndDialog(d, 1);
                } else {
                  show(d, box);
                }
                return true;
              case LOGIN_CHANGE_PASSWORD_ID:
                read_fields(d, box.record);
                box.logic.change_password();
                show(d, box);
                return true;
              case LOGIN_CANCEL_ID:
                // Ends with 2, not 1, so that the caller can tell it from a finished login.
                pw::EndDialog(d, LOGIN_CANCEL_ID);
                return true;
            }
            return false;
        }
        return false;
      });
}

std::string reader_login(pw::HWND owner, std::string_view known_user, std::string& home_dir,
                         std::string& orv_dir) {
  if (!known_user.empty()) {
    read_profile(known_user, nullptr, nullptr, &orv_dir, &home_dir);
    if (orv_dir.size() > 144) orv_dir.resize(144);
    if (home_dir.size() > 144) home_dir.resize(144);
    return std::string(known_user);
  }
  // Who is logged in, and where, are the likely answers.
  LoginRecord record;
  if (const char* user = std::getenv("USER")) record.user_name = user;
  // Kept as suggested_home_dir too, so that fill_from_profile() can tell this guess from an entry
  // and let the profile's directory win.
  if (const char* home = std::getenv("HOME")) record.home_dir = record.suggested_home_dir = home;
  // After a cancel home_dir and orv_dir keep what the caller passed in.
  if (login_box(owner, record) != 1) return {};
  home_dir = record.home_dir;
  orv_dir = record.orv_dir;
  return record.user_name;
}

}  // namespace orv
