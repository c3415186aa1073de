/*
 * Turns the current options into the text of the configuration file and puts that text on disk
 * without leaving a half-written file in its place. The notes file is scanned once to learn where
 * an option's comments start; the text is then built from top to bottom, with those comments
 * looked up just before the value is appended. Saving builds the whole text first, writes it to a
 * new file beside the target, and swaps the files by renaming, moving the old one back if the last
 * rename fails.
 */
#include "reader/ops/save_options.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/config/escapes.h"
#include "reader/config/options.h"
#include "reader/config/sort_names.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"

namespace orv {

namespace {

constexpr size_t notes_line_limit = 255;
constexpr size_t wrap_column = 78;

// The notes file: each option's comment lines follow a line holding its name.
class OptionNotes {
 public:
  // One pass records the offsets, so the options can be written in an order of their own, whatever
  // the order in the notes file. If the file cannot be opened, the positions all stay -1 and no
  // comments are added.
  explicit OptionNotes(const std::string& path) : file_(platform::DosFile::open(path, "rb")) {
    positions_.fill(-1);
    if (!file_) return;
    std::string line;
    while (line.clear(), file_->gets(line, notes_line_limit)) {
      // Comments, indented lines and empty lines cannot be option names; a lone newline has size
      // 1.
      if (line.size() < 2 || line[0] == '#' || line[0] == ' ' || line[0] == '\t') continue;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      for (size_t i = 0; i < option_table.size(); ++i) {
        // The name line has just been read, so tell() gives the offset of the line after it. A
        // name that occurs twice keeps its last position.
        if (option_table[i].name == line) positions_[i] = int32_t(file_->tell());
      }
    }
  }

  // Appends the run of '#' lines that follows the option's name line, up to the first line of
  // another kind. An unknown name, or one without an entry in the notes, adds nothing.
  void append_comments(std::string_view name, std::string& out) {
    const OptionRow* row = find_option_row(name);
    if (!file_ || !row) return;
    int32_t position = positions_[size_t(row - option_table.data())];
    if (position <= 0) return;
    // The constructor read to the end of the file, so that state is cleared before seeking back.
    file_->clear_error();
    if (!file_->seek(position, SEEK_SET)) return;
    std::string line;
    while (line.clear(), file_->gets(line, notes_line_limit) && line[0] == '#') {
      for (char c : line) {
        if (c != '\r') out += c;
      }
    }
  }

 private:
  std::unique_ptr<platform::DosFile> file_;
  // Where each option's comment lines start (after its name line), by row; -1 unknown.
  std::array<int32_t, option_table_size> positions_{};
};

void value_line(std::string& out, std::string_view name, std::string_view value) {
  out.append(name).append(" = ").append(value).append("\n\n");
}

void flag_line(std::string& out, std::string_view name, int flag) {
  value_line(out, name, flag ? "ON" : "OFF");
}

// Entries wrap onto tab-indented lines before column 78.
void list_lines(std::string& out, std::string_view name, const std::vector<std::string>& entries,
                bool quoted) {
  out.append(name).append(" = ");
  size_t column = name.size() + 4;
  for (const std::string& entry : entries) {
    // After "weedout = " column is 11, so an entry of 67 characters still fits (78) and one of 68
    // moves to a new line. An entry too long even for a line of its own is written whole.
    if (column + entry.size() > wrap_column) {
      out += "\n\t";
      column = 8;
    }
    if (quoted) {
      out.append("\"").append(entry).append("\" ");
      column += entry.size() + 4;
    } else {
      out.append(entry).append("  ");
      column += entry.size() + 3;
    }
  }
}

// Entries up to and including the first run of markers are left out: with M as the marker, {a, M,
// M, "b c"} gives {"b_c"}. The work is done on a copy, so the live options keep their blanks.
std::vector<std::string> user_weeds(const Options& o) {
  const std::vector<std::string>& all = o.weedout;
  size_t i = 0;
  while (i < all.size() && all[i] != weed_defaults_marker) ++i;
  if (i == all.size()) i = 0;  // no marker: every entry is the user's
  while (i < all.size() && all[i] == weed_defaults_marker) ++i;
  std::vector<std::string> mine(all.begin() + long(i), all.end());
  // Reading turns '_' into a blank and splits at blanks, so a blank is kept as '_'.
  for (std::string& entry : mine) {
    for (char& c : entry) {
      if (c == ' ') c = '_';
    }
  }
  return mine;
}

// A prefix of "> " becomes ">_", which keeps its last blank visible in the file.
std::string with_underscores(std::string text) {
  for (char& c : text) {
    if (c == ' ') c = '_';
  }
  return text;
}

// A code with no entry in the sort names is written as Reverse-Sent, so sortby is not left without
// a value.
std::string sort_save_name(int code) {
  const SortNames* names = find_sort_names(code);
  return names ? std::string(names->short_name) : "Reverse-Sent";
}

std::string escaped_or_empty(const std::optional<std::string>& value) {
  return value ? encode_escaped_text(*value) : std::string();
}

// The error number is passed in because clean-up calls between the failure and the message can
// change errno.
std::string write_error(const std::string& path, int err) {
  return "Can't save configuration! Can't write to " + platform::native_path(path) + " [" +
         platform::errno_description(err) + "].";
}

// A new file beside `path`, created exclusively so that no leftover name or link is written
// through.
std::unique_ptr<platform::DosFile> create_beside(const std::string& path, int task_number,
                                                 std::string& name_r) {
  // Only a name already in use leads to another try: for task 7 the suffix is ".new7-0", then
  // ".new7-1", up to 100 names. Any other error ends the loop at once, with errno left for the
  // caller's message.
  for (int attempt = 0; attempt < 100; ++attempt) {
    name_r = path + ".new" + std::to_string(task_number) + "-" + std::to_string(attempt);
    if (auto file = platform::DosFile::create_exclusive(name_r, false)) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

std::string options_file_text(const Reader& reader, const std::string& notes_path) {
  OptionNotes notes(notes_path);
  const Options& o = reader.options;
  std::string out = "#\n# .orv/orvrc - options file for the ORV mail system\n#\n";
  if (o.fullname.empty()) {
    out += "# Saved automatically by ORV " + reader.version_string + "\n#\n";
  } else {
    out +=
        "# Saved automatically by ORV " + reader.version_string + " for " + o.fullname + "\n#\n\n";
  }
  out += "# For yes/no settings with ?, ON means yes, OFF means no\n\n";

  // The comments are appended while the arguments of value_line, flag_line or list_lines are
  // evaluated, before the callee adds its own text, so they land above the value. The returned
  // reference is `out` itself.
  auto option = [&](std::string_view name) -> std::string& {
    notes.append_comments(name, out);
    return out;
  };
  auto raw = [&](std::string_view name, const PathOption& value) {
    value_line(option(name), name, value.raw);
  };
  auto flag = [&](std::string_view name, int value) { flag_line(option(name), name, value); };
  auto number = [&](std::string_view name, long value) {
    value_line(option(name), name, std::to_string(value));
  };

  raw("calendar", o.calendar);
  raw("editor", o.editor);
  value_line(option("escape"), "escape", std::string(1, o.escape));
  value_line(option("fullname"), "fullname", o.fullname);
  raw("receivedmail", o.receivedmail);
  raw("maildir", o.maildir);
  value_line(option("tmpdir"), "tmpdir", o.tmpdir.expanded);
  raw("pager", o.pager);
  value_line(option("prefix"), "prefix", with_underscores(o.prefix));
  raw("print", o.print);
  raw("sentmail", o.sentmail);
  raw("shell", o.shell);
  raw("localsignature", o.localsignature);
  raw("remotesignature", o.remotesignature);
  flag("sigdashes", o.sigdashes);
  value_line(option("sortby"), "sortby", sort_save_name(o.sortby));
  flag("alwaysdelete", o.alwaysdelete);
  flag("alwaysstore", o.alwaysstore);
  flag("alwayskeep", o.alwayskeep);
  flag("arrow", o.arrow);
  flag("ask", o.ask);
  flag("askcc", o.askcc);
  value_line(option("attribution"), "attribution", o.attribution);
  flag("autocopy", o.autocopy);
  number("bounceback", o.bounceback);
  flag("copy", o.copy);
  flag("forcename", o.forcename);
  flag("forms", o.forms);
  flag("keepempty", o.keepempty);
  flag("keypad", o.keypad);
  flag("menu", o.menu);
  flag("movepage", o.movepage);
  flag("names", o.names);
  flag("noheader", o.noheader);
  flag("pointnew", o.pointnew);
  flag("promptafter", o.promptafter);
  flag("resolve", o.resolve);
  flag("savename", o.savename);
  flag("softkeys", o.softkeys);
  number("poptime", o.poptime);
  value_line(option("popserver"), "popserver", o.popserver);
  // popsignature is never written: a password kept in a file under a substitution is a password
  // anyone who sees the file can read.
  // The OpenPGP options are written once set, so a file of a user without them keeps its form.
  if (o.pgpsign) flag("pgpsign", o.pgpsign);
  if (o.pgpencrypt) flag("pgpencrypt", o.pgpencrypt);
  if (!o.pgpkey.empty()) value_line(option("pgpkey"), "pgpkey", o.pgpkey);
  flag("monochrome", o.monochrome);
  number("timeout", o.timeout);
  flag("titles", o.titles);
  number("userlevel", o.userlevel);
  flag("warnings", o.warnings);
  value_line(option("printsep"), "printsep", escaped_or_empty(o.printsep));
  value_line(option("messagesep"), "messagesep", escaped_or_empty(o.messagesep));
  flag("weed", o.weed);
  list_lines(option("weedout"), "weedout", user_weeds(o), true);
  // list_lines ends without a newline, so this entry goes on the last line of the list and also
  // supplies the blank line after it.
  out += "\t\"*end-of-user-headers*\"\n\n";
  // With no alternatives, neither the line nor its comments are written.
  if (!o.alternatives.empty()) {
    list_lines(option("alternatives"), "alternatives", o.alternatives, false);
    out += "\n\n";
  }
  return out;
}

int save_options(Reader& reader) {
  std::string path = expand_env_path(reader, reader.paths.home_dir + "/orv.rc");
  std::string backup = expand_env_path(reader, "$E\\$U\\orvrc.old");
  std::string text = options_file_text(reader, expand_env_path(reader, "$E\\orvrc.inf"));

  std::string fresh;
  auto out = create_beside(path, reader.task_number, fresh);
  if (!out) {
    reader.screen.set_error(write_error(path, errno));
    return 0;
  }
  // The sync is reached only after a complete write. The errno of a failed write or sync is copied
  // here because close and remove_file may change it.
  bool written = out->write(text) == text.size() && out->sync();
  int err = errno;
  // close() stands first so that it runs even after a failed write; a failing close also counts as
  // a failed save.
  written = out->close() && written;
  if (!written) {
    platform::remove_file(fresh);
    reader.screen.set_error(write_error(path, err));
    return 0;
  }
  // On a first save there is no old file to move. backed_up records whether the move happened, so
  // the failure path below puts back only what was really moved.
  bool backed_up = platform::file_exists(path) && platform::rename_file(path, backup);
  if (!platform::rename_file(fresh, path)) {
    err = errno;
    platform::remove_file(fresh);
    if (backed_up) platform::rename_file(backup, path);
    reader.screen.set_error(write_error(path, err));
    return 0;
  }
  reader.screen.show_error("Options saved in file %s.", platform::native_path(path).c_str());
  return 1;
}

}  // namespace orv
