#pragma once
// The spooler's login step over the shared profile WINORV.INI and login box LOGINBOX.

#include "spooler/spooler_login.h"

class ProfileLogin : public SpoolerLogin {
 public:
  void read_profile(SpoolerLoginState& login) override;
  int login_box(platform::win::HWND owner, SpoolerLoginState& login) override;
  void read_security(SpoolerLoginState& login) override;
};
