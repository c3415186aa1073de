/*
 * Passes the spooler's login state to the orv profile and login box functions and brings their
 * results back into it.
 */
#include "spooler/profile_login.h"

#include "common/login_box.h"
#include "common/profile.h"

void ProfileLogin::read_profile(SpoolerLoginState& login) {
  orv::read_profile(login.user, nullptr, &login.mail_host, nullptr, &login.home_dir);
}

int ProfileLogin::login_box(platform::win::HWND owner, SpoolerLoginState& login) {
  orv::LoginRecord record;
  record.user_name = login.user;
  record.password = login.password;
  record.mail_server = login.mail_host;
  record.home_dir = login.home_dir;
  int result = orv::login_box(owner, record);
  // With a result other than 1 the edits in record are dropped and login stays as it was.
  if (result == 1) {
    login.user = record.user_name;
    login.password = record.password;
    login.mail_host = record.mail_server;
    login.home_dir = record.home_dir;
  }
  return result;
}

void ProfileLogin::read_security(SpoolerLoginState& login) {
  orv::read_mail_security(login.user, login.security, login.security_problem);
}
