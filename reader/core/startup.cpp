/*
 * Brings the reader from its command line to the point where the interactive part can begin.
 * reader_main parses the arguments, then initialize_reader settles the user, the directories, the
 * terminal, the options and the first folder, in that order; later steps read what earlier ones
 * left in the globals startup_flags, reader_paths and options. Send-only and check-alias runs
 * share this path but stop before a folder is read, do their one job and exit.
 */
#include "reader/core/startup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/login_box.h"
#include "common/mail_security.h"
#include "common/profile.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/process/package_directory.h"
#include "platform/win/win.h"
#include "reader/config/options.h"
#include "reader/core/arguments.h"
#include "reader/core/check_mail.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/newmbox.h"
#include "reader/core/paths.h"
#include "reader/core/read_options.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/screen/colours.h"
#include "reader/screen/keys.h"
#include "reader/screen/screen.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

char** environment = nullptr;

// An unset variable reads as empty, so callers need one test for both; building a std::string from
// getenv's null would be undefined.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void message_box(const char* text, const char* caption) {
  platform::win::MessageBox(front_end().startup_dialog_owner(), text, caption,
                            platform::win::MB_OK);
}

// The two empty fields of the box show what Yes makes.
bool ask_create_box(const std::string& first, const std::string& second) {
  namespace pw = platform::win;
  return pw::DialogBox("CONFIGBOX", front_end().startup_dialog_owner(),
                       [&](pw::HWND d, pw::UINT message, pw::WPARAM, pw::LPARAM) {
                         if (message != pw::WM_INITDIALOG) return false;
                         pw::SetDlgItemText(d, 140, first);
                         pw::SetDlgItemText(d, 142, second);
                         return true;
                       }) == 1;
}

void compose_host_full_name() {
  ReaderPaths& p = reader_paths;
  const std::string& h = p.host_name;
  std::string d = p.domain;
  std::string bare = !d.empty() && d[0] == '.' ? d.substr(1) : d;
  if (h.size() < d.size()) {
    // An empty host name ends here: with the domain ".example.org" the full name is "example.org".
    p.host_full_name = h == bare ? h : bare;
  } else if (!d.empty() && h.compare(h.size() - d.size(), d.size(), d) == 0) {
    // Already qualified: "pc.example.org" with ".example.org" stays as it is instead of getting
    // the domain twice.
    p.host_full_name = h;
  } else {
    p.host_full_name = h + d;
  }
}

// Sets LINES and COLUMNS from the environment for the first folder read.
void screen_size_from_environment() {
  LINES = 25;
  COLUMNS = 80;
  std::string lines = env("LINES"), columns = env("COLUMNS");
  // A value counts only when it starts with a digit. LINES is taken one lower, so "50" gives 49,
  // while the default of 25 is used as it stands.
  if (!lines.empty() && lines[0] >= '0' && lines[0] <= '9') LINES = std::atoi(lines.c_str()) - 1;
  if (!columns.empty() && columns[0] >= '0' && columns[0] <= '9')
    COLUMNS = std::atoi(columns.c_str());
}

}  // namespace

void initialize_reader(const std::string& requested_folder) {
  StartupFlags& f = startup_flags;
  ReaderPaths& p = reader_paths;
  version_string = std::string(version_name) + " PL0";
  set_raw(true);

  // Emptied so that whatever is still empty after the login is known to need a default. mail_home,
  // spool_dir and domain are left alone, and a value already in them is kept.
  p.home_dir.clear();
  p.bin_dir.clear();
  p.orv_dir.clear();
  p.drive.clear();
  // Someone who has logged in once is not asked again: the profile section of $USER stands
  // in for -u.
  std::string known_user = f.user_override;
  if (known_user.empty() && profile_has_user(env("USER"))) known_user = env("USER");
  p.user_name = reader_login(front_end().startup_dialog_owner(), known_user, p.home_dir, p.orv_dir);
  if (p.user_name.empty()) {
    p.user_name = env("USER");
    if (p.user_name.empty()) end_program(1);
  }

  // An installed reader finds its package directory beside its own bin directory.
  if (p.orv_dir.empty()) p.orv_dir = platform::installed_package_directory();
  if (p.orv_dir.empty()) p.orv_dir = "c:\\orv";
  p.drive = p.orv_dir.size() > 1 && p.orv_dir[1] == ':' ? p.orv_dir.substr(0, 2) : "c:";
  if (p.home_dir.empty()) {
    std::string home = default_home_dir();
    // Taken quietly: a line on the hidden terminal would only turn up on a later screen.
    if (!home.empty()) {
      p.home_dir = home;
    } else {
      p.home_dir = "$E/$U";
    }
  }
  if (p.mail_home.empty()) p.mail_home = p.home_dir;
  // Has to follow the choice of orv_dir, which is what $E stands for.
  p.bin_dir = expand_env_path("$E\\bin\\");

  if (!f.check_only) init_terminal();

  std::string mail = env("MAIL");
  // MAIL wins; otherwise the path is built from mail_home and user_name, so both must be settled
  // by now.
  p.incoming_mailbox = !mail.empty() ? mail : default_mailbox_path(p.mail_home, p.user_name);
  if (p.spool_dir.empty()) p.spool_dir = p.home_dir + "\\spool";

  screen_state.erase_char = '\b';
  screen_state.kill_char = ctrl('U');
  p.host_name.clear();

  // The switches stand unless the file changes them (arrow adds, menu only turns off).
  options.arrow = f.arrow_cursor;
  options.menu = f.menu_shown;
  options.keypad = f.keypad;
  options.softkeys = f.softkeys;
  options.warnings = f.warnings;
  option_dialogs.ask_create = &ask_create_box;
  option_dialogs.message_box = &message_box;
  read_options();
  // The servers typed into the login box serve when the options file names none.
  if (options.popserver.empty())
    read_profile(p.user_name, nullptr, &options.popserver, nullptr, nullptr);
  {
    MailSecuritySettings security;
    std::string problem;
    // Only a result of 1 brings a relay; after any other, smtp_host keeps its value and the
    // problem text is dropped.
    if (read_mail_security(p.user_name, security, problem) == 1) p.smtp_host = security.smtp_host;
  }
  f.arrow_cursor = options.arrow;
  f.menu_shown = options.menu;
  f.softkeys = options.softkeys;
  // Copied only when set, so an options file that turns the keypad off does not undo -k in the
  // flag. The next line likewise lets -w outrank the file.
  if (options.keypad) f.keypad = options.keypad;
  if (!f.warnings) options.warnings = 0;
  colour_roles.colours_off = options.monochrome != 0;
  default_colour_roles();

  if (p.domain.empty()) {
    p.domain = front_end().read_domain().substr(0, 256);
    // compose_host_full_name appends the domain as it is, so "example.org" must become
    // ".example.org" first.
    if (!p.domain.empty() && p.domain[0] != '.') p.domain = "." + p.domain;
  }
  compose_host_full_name();

  std::string folder = requested_folder;
  if (!folder.empty()) {
    if (!expand_folder_name(shared_reader(), folder, false)) {
      set_raw(false);
      end_program(0);
    }
  } else {
    folder = p.incoming_mailbox;
  }

  if (f.zero_exit && check_for_mail(folder) != MailCheck::present) {
    set_raw(false);
    end_program(0);
  }

  if (!f.send_only) {
    auto probe = platform::DosFile::open(folder, "rb");
    // Saved at once, since building the message may change errno.
    int err = errno;
    // A missing incoming mailbox is no error: it passes without a message and goes on to newmbox.
    // Any other folder is reported even when it is merely missing.
    if (!probe && (folder != p.incoming_mailbox || err != ENOENT)) {
      // As mutt does: say which and why, and read the incoming mailbox instead when it is
      // another folder that cannot be read.
      std::string text =
          "Could not open mailbox " + platform::native_path(folder) + ": " + std::strerror(err);
      if (folder != p.incoming_mailbox) text += "\nReading the incoming mailbox instead.";
      platform::win::MessageBox(front_end().startup_dialog_owner(), text, "Trace",
                                platform::win::MB_OK);
      if (folder != p.incoming_mailbox) folder = p.incoming_mailbox;
    }
  }

  screen_size_from_environment();

  if (!f.send_only && !f.check_only) {
    index_pointer_start = "->";
    index_pointer_end.clear();
    has_standout = false;
    if (!f.arrow_cursor) {
      // A terminal without the capability yields null, which must become an empty string before it
      // is assigned.
      index_pointer_start = terminal_capability("so") ? terminal_capability("so") : "";
      index_pointer_end = terminal_capability("se") ? terminal_capability("se") : "";
      has_standout = true;
    }
  }
  if (!f.check_only) {
    write_colour(ColourRole::normal);
    clear_screen();
  }
  if (f.send_only || f.check_only) return;
  // The page size takes the LINES worked out from the environment; reader_main puts LINES back to
  // 25 afterwards but leaves this value alone.
  headers_per_page = LINES;
  newmbox(shared_reader(), folder, false);
}

int reader_main(int argc, char** argv, char** envp) {
  environment = envp;
  std::string address_list;
  std::string folder = parse_arguments(argc, argv, address_list);
  initialize_reader(folder);

  std::string poptime = env("POPTIME");
  if (!poptime.empty()) {
    // Has to come after initialize_reader, or read_options could set the interval again.
    pop_interval = std::atoi(poptime.c_str());
    options.poptime = pop_interval;  // the variable overrides the options file
  }
  last_pop_check = std::time(nullptr);

  if (startup_flags.send_only > 0) {
    put_centred(1, "Send only mode [ORV " + version_string + "]");
    front_end().send_batch_message(address_list, "", startup_flags.batch_subject, options.forms);
    normal_exit();
  }
  if (startup_flags.check_only) {
    std::string expanded = front_end().expand_aliases(address_list);
    terminal_printf("Expands to: %s\n", expanded.c_str());
    normal_exit();
  }
  // The size from the environment served only the first folder read; the interactive reader starts
  // from 25 by 80.
  LINES = 25;
  COLUMNS = 80;
  return 1;
}

}  // namespace orv
