/*
 * Decides what the login box does with the entries: fills them from the user's profile, checks the
 * password against the stored MD5 digest and writes the profile when that succeeds. finish() and
 * change_password() both go through enter() first, so that the digest is loaded before
 * check_password() compares. Results reach the box through messages_ and fields_changed_.
 */
#include "common/login_record.h"

#include "common/md5.h"
#include "common/profile.h"

namespace orv {

void LoginRecord::cut_to_limits() {
  if (user_name.size() > login_name_limit) user_name.resize(login_name_limit);
  if (password.size() > login_name_limit) password.resize(login_name_limit);
  for (std::string* f : {&mail_server, &orv_dir, &home_dir}) {
    if (f->size() > login_field_limit) f->resize(login_field_limit);
  }
  if (stored_digest.size() > 32) stored_digest.resize(32);
}

void LoginBoxLogic::show(std::initializer_list<std::string_view> lines) {
  messages_.clear();
  for (auto l : lines) messages_.emplace_back(l);
}

void LoginBoxLogic::show_instructions() {
  const std::string finish = "Click on " + finish_label_ + " when finished.";
  show({"Enter your username and then press <CR>", "You may also enter other data.", finish});
}

void LoginBoxLogic::fill_from_profile() {
  bool suggested =
      !record_.suggested_home_dir.empty() && record_.home_dir == record_.suggested_home_dir;
  // Emptied because read_profile fills only empty places; the suggestion comes back if the profile
  // names no directory. With "/home/a" suggested and "/mail/a" in the profile, "/mail/a" stays.
  if (suggested) record_.home_dir.clear();
  read_profile(record_.user_name, &record_.stored_digest, &record_.mail_server, &record_.orv_dir,
               &record_.home_dir);
  if (suggested && record_.home_dir.empty()) record_.home_dir = record_.suggested_home_dir;
  record_.cut_to_limits();
}

void LoginBoxLogic::open() {
  record_.cut_to_limits();
  if (!record_.user_name.empty()) fill_from_profile();
  show_instructions();
  fields_changed_ = true;
}

void LoginBoxLogic::enter() {
  record_.cut_to_limits();
  if (record_.user_name.empty() || !record_.first_entry) return;
  fill_from_profile();
  show_instructions();
  fields_changed_ = true;
  record_.first_entry = false;
}

bool LoginBoxLogic::enter_key() {
  record_.cut_to_limits();
  // The first Enter for a user with a profile only fills the fields in; the next one, with
  // first_entry now false, finishes.
  if (record_.first_entry && !record_.user_name.empty() && profile_has_user(record_.user_name)) {
    enter();
    return false;
  }
  return finish();
}

// With a digest stored, an empty password fails and another must give the same digest; with none
// stored, an empty password passes and another becomes the user's password.
bool LoginBoxLogic::check_password() {
  if (!record_.stored_digest.empty() && record_.password.empty()) return false;
  if (record_.stored_digest.empty() && record_.password.empty()) return true;
  std::string digest = md5_hex(record_.password);
  if (!record_.stored_digest.empty()) return digest == record_.stored_digest;
  record_.stored_digest = digest;  // how a password is first set
  return true;
}

bool LoginBoxLogic::finish() {
  // Without this, a user whose digest is not yet loaded would look like one who has no password.
  enter();
  if (record_.user_name.empty()) {
    show({"No Username specified. Use Cancel to exit!"});
    return false;
  }
  if (check_password()) {
    write_profile(record_.user_name, record_.stored_digest, record_.mail_server, record_.orv_dir,
                  record_.home_dir);
    return true;
  }
  show({"Password is incorrect!. Re-Enter password or", "use Cancel"});
  record_.password.clear();
  fields_changed_ = true;
  return false;
}

void LoginBoxLogic::change_password() {
  // The fields are read as for the Enter key first: were the profile filled in after the old
  // digest is forgotten, the finishing button would bring the old digest back.
  enter();
  if (check_password()) {
    // With no digest stored, the next check_password() takes the password then typed as the new
    // one.
    record_.stored_digest.clear();
    const std::string then = "Ok, enter new password. Then press " + finish_label_ + ".";
    show({then});
    record_.password.clear();
    fields_changed_ = true;
  } else {
    const std::string last = "password and press " + finish_label_ + ".";
    show({"Current Password is wrong! Enter old password",
          "then press Change Password. Next enter new", last});
  }
}

}  // namespace orv
