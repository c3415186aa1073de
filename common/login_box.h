#pragma once
// The login box LOGINBOX ("Enter User Info") shared by the reader and the spooler. The program
// registers its own template (the reader's finishing button reads "Ok" with ORVICON, the
// spooler's "Done" with NOMAIL); the controls are the same: list 405 (messages), edits 140
// user name, 142 password (hidden), 141 mail server, 131 Orv directory, 312 home directory,
// buttons 321 Change Password, 2 Cancel, 100 finish.
//
// Contract: login_box returns 1 when finished with button 100 (the record then holds what the
// user entered, and the profile was written), anything else when cancelled (nothing written).

#include <string>
#include <string_view>

#include "common/login_record.h"
#include "platform/win/win_types.h"

namespace orv {

enum LoginControl {
  LOGIN_CONTINUE_ID = 1,  // Enter in a field arrives as IDOK
  LOGIN_CANCEL_ID = 2,
  LOGIN_ORV_DIR_ID = 131,
  LOGIN_USER_ID = 140,
  LOGIN_MAIL_SERVER_ID = 141,
  LOGIN_PASSWORD_ID = 142,
  LOGIN_HOME_DIR_ID = 312,
  LOGIN_CHANGE_PASSWORD_ID = 321,
  LOGIN_FINISH_ID = 100,
  LOGIN_MESSAGES_ID = 405,
};

int login_box(platform::win::HWND owner, LoginRecord& record);

// The reader's start-up use: with a known user name, BinDir and HomeDir are read for it
// (each at most 144 characters, only into empty places) and the name returned; otherwise the
// box is shown, and its user name returned with its directories copied, or "" when cancelled.
std::string reader_login(platform::win::HWND owner, std::string_view known_user,
                         std::string& home_dir, std::string& orv_dir);

}  // namespace orv
