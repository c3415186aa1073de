#include "reader/commands/startup.h"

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
#include "reader/commands/check_mail.h"
#include "reader/compose/aliasdb.h"
#include "reader/compose/compose.h"
#include "reader/compose/mkhdrs.h"
#include "reader/core/arguments.h"
#include "reader/core/exitprog.h"
#include "reader/core/newmbox.h"
#include "reader/core/paths.h"
#include "reader/core/read_options.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

void compose_host_full_name(ReaderPaths& p) {
  const std::string& h = p.host_name;
  std::string d = p.domain;
  std::string bare = !d.empty() && d[0] == '.' ? d.substr(1) : d;
  if (h.size() < d.size()) {
    p.host_full_name = h == bare ? h : bare;
  } else if (!d.empty() && h.compare(h.size() - d.size(), d.size(), d) == 0) {
    p.host_full_name = h;
  } else {
    p.host_full_name = h + d;
  }
}

// Sets the screen size from the environment for the first folder read.
void screen_size_from_environment(TextScreen& screen, const Environment& env) {
  screen.lines = 25;
  screen.columns = 80;
  std::string lines = env.value("LINES"), columns = env.value("COLUMNS");
  if (!lines.empty() && lines[0] >= '0' && lines[0] <= '9')
    screen.lines = std::atoi(lines.c_str()) - 1;
  if (!columns.empty() && columns[0] >= '0' && columns[0] <= '9')
    screen.columns = std::atoi(columns.c_str());
}

// Who the user is and where the user's files are: the login box (or -u), the package
// directory, the home directory and the mailboxes.
void settle_user_and_paths(Reader& reader) {
  StartupFlags& f = reader.startup_flags;
  ReaderPaths& p = reader.paths;
  const Environment& env = reader.environment;

  p.home_dir.clear();
  p.bin_dir.clear();
  p.orv_dir.clear();
  p.drive.clear();
  // Someone who has logged in once is not asked again: the profile section of $USER stands
  // in for -u.
  std::string known_user = f.user_override;
  if (known_user.empty() && profile_has_user(env.value("USER"))) known_user = env.value("USER");
  p.user_name =
      reader_login(reader.front_end().startup_dialog_owner(), known_user, p.home_dir, p.orv_dir);
  if (p.user_name.empty()) {
    p.user_name = env.value("USER");
    if (p.user_name.empty()) end_program(reader, 1);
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
  p.bin_dir = expand_env_path(reader, "$E\\bin\\");

  if (!f.check_only) reader.screen.init_terminal();

  std::string mail = env.value("MAIL");
  p.incoming_mailbox =
      !mail.empty() ? mail : default_mailbox_path(reader, p.mail_home, p.user_name);
  if (p.spool_dir.empty()) p.spool_dir = p.home_dir + "\\spool";
}

// The options file over the switches, then the servers and colours they settle.
void settle_options(Reader& reader) {
  StartupFlags& f = reader.startup_flags;
  ReaderPaths& p = reader.paths;
  Options& options = reader.options;
  // The switches stand unless the file changes them (arrow adds, menu only turns off).
  options.arrow = f.arrow_cursor;
  options.menu = f.menu_shown;
  options.keypad = f.keypad;
  options.softkeys = f.softkeys;
  options.warnings = f.warnings;
  read_options(reader);
  // The servers typed into the login box serve when the options file names none.
  if (options.popserver.empty())
    read_profile(p.user_name, nullptr, &options.popserver, nullptr, nullptr);
  {
    MailSecuritySettings security;
    std::string problem;
    if (read_mail_security(p.user_name, security, problem) == 1) p.smtp_host = security.smtp_host;
  }
  f.arrow_cursor = options.arrow;
  f.menu_shown = options.menu;
  f.softkeys = options.softkeys;
  if (options.keypad) f.keypad = options.keypad;
  if (!f.warnings) options.warnings = 0;
  reader.screen.colours.colours_off = options.monochrome != 0;
  reader.screen.default_colour_roles();
}

}  // namespace

void initialize_reader(Reader& reader, const std::string& requested_folder) {
  StartupFlags& f = reader.startup_flags;
  ReaderPaths& p = reader.paths;
  reader.version_string = std::string(version_name) + " PL0";
  reader.screen.set_raw(true);
  settle_user_and_paths(reader);

  reader.screen.state.erase_char = '\b';
  reader.screen.state.kill_char = ctrl('U');
  p.host_name.clear();
  settle_options(reader);

  if (p.domain.empty()) {
    p.domain = read_domain_file(reader).substr(0, 256);
    if (!p.domain.empty() && p.domain[0] != '.') p.domain = "." + p.domain;
  }
  compose_host_full_name(p);

  std::string folder = requested_folder;
  if (!folder.empty()) {
    if (!expand_folder_name(reader, folder, false)) {
      reader.screen.set_raw(false);
      end_program(reader, 0);
    }
  } else {
    folder = p.incoming_mailbox;
  }

  if (f.zero_exit && check_for_mail(reader, folder) != MailCheck::present) {
    reader.screen.set_raw(false);
    end_program(reader, 0);
  }

  if (!f.send_only) {
    auto probe = platform::DosFile::open(folder, "rb");
    int err = errno;
    if (!probe && (folder != p.incoming_mailbox || err != ENOENT)) {
      // As mutt does: say which and why, and read the incoming mailbox instead when it is
      // another folder that cannot be read.
      std::string text =
          "Could not open mailbox " + platform::native_path(folder) + ": " + std::strerror(err);
      if (folder != p.incoming_mailbox) text += "\nReading the incoming mailbox instead.";
      platform::win::MessageBox(reader.front_end().startup_dialog_owner(), text, "Trace",
                                platform::win::MB_OK);
      if (folder != p.incoming_mailbox) folder = p.incoming_mailbox;
    }
  }

  screen_size_from_environment(reader.screen, reader.environment);

  if (!f.send_only && !f.check_only) {
    reader.index_pointer_start = "->";
    reader.index_pointer_end.clear();
    reader.has_standout = false;
    if (!f.arrow_cursor) {
      // Copied at once: a capability's text lives only until the next is asked for.
      const char* start = reader.screen.capability("so");
      reader.index_pointer_start = start ? start : "";
      const char* end = reader.screen.capability("se");
      reader.index_pointer_end = end ? end : "";
      reader.has_standout = true;
    }
  }
  if (!f.check_only) {
    reader.screen.write_colour(ColourRole::normal);
    reader.screen.clear_screen();
  }
  if (f.send_only || f.check_only) return;
  reader.headers_per_page = reader.screen.lines;
  newmbox(reader, folder, false);
}

int reader_main(Reader& reader, int argc, char** argv, char** envp) {
  reader.environment = Environment::of(envp);
  std::string address_list;
  std::string folder = parse_arguments(reader, argc, argv, address_list);
  initialize_reader(reader, folder);

  std::string poptime = reader.environment.value("POPTIME");
  if (!poptime.empty()) {
    reader.pop_interval = std::atoi(poptime.c_str());
    reader.options.poptime = reader.pop_interval;  // the variable overrides the options file
  }
  reader.last_pop_check = std::time(nullptr);

  if (reader.startup_flags.send_only > 0) {
    reader.screen.put_centred(1, "Send only mode [ORV " + reader.version_string + "]");
    (void)send_message(reader, address_list, "", reader.startup_flags.batch_subject, true, false);
    normal_exit(reader);
  }
  if (reader.startup_flags.check_only) {
    std::string expanded;
    expand_address_list(reader, address_list, expanded);
    // Formatted as a header whose name is as long as "Expands to" is.
    expanded = format_address_header(expanded, int(std::string_view("Expands to: ").size()) - 2);
    terminal_printf("Expands to: %s\n", expanded.c_str());
    normal_exit(reader);
  }
  reader.screen.lines = 25;
  reader.screen.columns = 80;
  return 1;
}

}  // namespace orv
