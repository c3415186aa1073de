#pragma once
// The spooler's login step over the user profile WINORV.INI.
//
// The login box of the profile is shared with the reader and is not on this branch yet: until
// it is, login_box() says so in a message box and counts as cancelled, so vantd must be started
// with -u and -p.

#include "spooler/spooler_login.h"

class ProfileLogin : public SpoolerLogin {
 public:
  void read_profile(SpoolerLoginState& login) override;
  int login_box(platform::win::HWND owner, SpoolerLoginState& login) override;
};
