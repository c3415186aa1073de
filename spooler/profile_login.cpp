#include "spooler/profile_login.h"

#include "platform/profile/profile_file.h"
#include "platform/win/message_box.h"

namespace {

void read_key(const std::string& user, const char* key, std::string& value_r) {
  if (!value_r.empty()) return;
  std::string value;
  platform::GetPrivateProfileString(user.c_str(), key, " ", value, "WINORV.INI");
  if (value.find_first_not_of(' ') != std::string::npos) value_r = value;
}

}  // namespace

void ProfileLogin::read_profile(SpoolerLoginState& login) {
  if (login.user.empty()) return;
  read_key(login.user, "MailHost", login.mail_host);
  read_key(login.user, "HomeDir", login.home_dir);
}

int ProfileLogin::login_box(platform::win::HWND owner, SpoolerLoginState&) {
  platform::win::MessageBox(
      owner, "The login box is not built yet.\nStart vantd with -u user and -p password.",
      "Orv Spooler", platform::win::MB_OK);
  return 0;
}
