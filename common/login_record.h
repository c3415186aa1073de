#pragma once
// What the login box (LOGINBOX) decides, apart from the window: the record behind its fields,
// the password check against the stored MD5 digest, and the answers to its keys and buttons.
// The dialog binding (login_box.h) moves texts between this record and the controls.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct LoginRecord {
  std::string user_name;    // at most 14 characters
  std::string password;     // as typed, at most 14
  std::string mail_server;  // at most 143
  std::string orv_dir;      // at most 143
  std::string home_dir;     // at most 143
  std::string stored_digest;
  bool first_entry = true;

  void cut_to_limits();
};

inline constexpr size_t login_name_limit = 14;
inline constexpr size_t login_field_limit = 143;

class LoginBoxLogic {
 public:
  explicit LoginBoxLogic(LoginRecord& record) : record_(record) {}

  // The box opens: the given values, then the profile's for a given user name.
  void open();
  // The Enter key, after the fields were read into the record.
  void enter();
  // The finishing button (100). True when the box closes with result 1 (the profile written).
  bool finish();
  // The Change Password button (321).
  void change_password();

  // True when the password typed passes against the stored digest; a first password becomes
  // the stored digest.
  bool check_password();

  // The message list (405) as it should now read.
  const std::vector<std::string>& messages() const { return messages_; }
  // The fields must be shown again from the record.
  bool fields_changed() const { return fields_changed_; }
  void fields_shown() { fields_changed_ = false; }

 private:
  void show(std::initializer_list<std::string_view> lines);
  void fill_from_profile();

  LoginRecord& record_;
  std::vector<std::string> messages_;
  bool fields_changed_ = true;
};

}  // namespace orv
