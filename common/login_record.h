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
  // Shown in the home field until the profile names the user's own ($HOME).
  std::string suggested_home_dir;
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
  // The label of the finishing button as the template has it ("Ok" in the reader, "Done" in
  // the spooler), which the instructions name.
  void set_finish_label(std::string_view label) { finish_label_ = label; }
  // The Enter key, after the fields were read into the record: the first time a name the
  // profile knows is confirmed, the box is filled from its section and stays open; otherwise
  // Enter is the finishing button. True when the box closes with result 1.
  bool enter_key();
  // The profile read of the Enter key (the first entry of a name only).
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
  void show_instructions();
  void fill_from_profile();

  LoginRecord& record_;
  std::string finish_label_ = "Done";
  std::vector<std::string> messages_;
  bool fields_changed_ = true;
};

}  // namespace orv
