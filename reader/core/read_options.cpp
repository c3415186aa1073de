/*
 * Fills reader.options in layers, later ones overriding earlier: defaults drawn from the
 * environment and the home directory, then the lines of the options file, then adjustments that
 * need the final values. Text is cut into lines and a line into key and value; the key is tried
 * against tables and special cases in a fixed order until one claims it. An unclaimed line extends
 * the list that the line before it began, or is reported. Folder shorthands wait until the folder
 * directory is settled, so set_option_defaults must run before the text is read and finish_options
 * after it.
 */
#include "reader/core/read_options.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/text/ascii_case.h"
#include "reader/config/escapes.h"
#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {

// What a line that names no option continues: the list of the line before.
enum class Continuation { none, weed, alternatives };

using platform::text::ascii_lower;

// Keeps the value as typed beside its expansion, which is worked out once, here, when the line is
// read.
void set_path(Reader& reader, PathOption& option, std::string_view value) {
  option.raw = std::string(value);
  option.expanded = expand_env_path(reader, value);
}

void make_directories(const std::string& path) {
  // Every missing parent too; make_directory succeeds for an existing directory.
  std::string native = path;
  // Tries the prefix before each separator and, at i == size, the whole path: "c:/a/b" yields "c:"
  // (skipped), "c:/a" and "c:/a/b". Starting at 1 keeps a leading slash from producing an empty
  // name.
  for (size_t i = 1; i <= native.size(); ++i) {
    if (i == native.size() || native[i] == '/' || native[i] == '\\') {
      std::string part = native.substr(0, i);
      if (part.size() == 2 && part[1] == ':') continue;  // a bare drive
      platform::make_directory(part);
    }
  }
}

bool ask_create(Reader& reader, const std::string& first, const std::string& second) {
  return reader.front_end().ask_create_options(platform::native_path(first),
                                               platform::native_path(second));
}

void too_many_weeds(Reader& reader, bool out_of_memory) {
  terminal_printf(out_of_memory ? "Too many weed headers! Out of memory!  Leaving...\n"
                                : "Too many weed headers!  Leaving...\n");
  end_program(reader, 1);
}

// Tokens at tab, blank, comma and quotes, up to "*end-of-user-headers*".
template <typename Add>
void for_each_token(std::string_view text, Add add) {
  // Runs of separators count as one, so "a, 'b'" gives a and b. The end marker stops this text
  // alone; a continuation line starts a fresh scan.
  size_t i = 0;
  auto cut = [](char c) { return c == '\t' || c == ' ' || c == ',' || c == '"' || c == '\''; };
  while (i < text.size()) {
    while (i < text.size() && cut(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !cut(text[i])) ++i;
    // Separators at the end of the text leave an empty token, which must not reach add.
    if (i == start) break;
    std::string_view token = text.substr(start, i - start);
    if (token == "*end-of-user-headers*") return;
    add(token);
  }
}

void add_weeds(Reader& reader, std::string_view text) {
  Options& options = reader.options;
  for_each_token(text, [&](std::string_view token) {
    // Tested before the append, so the list can't grow past the limit. The built-in entries are in
    // the same list and use up part of it.
    if (options.weedout.size() >= weed_list_limit) too_many_weeds(reader, false);
    std::string entry(token);
    // A blank would end the token, so an underscore stands for one: "From_" is stored as "From ".
    for (char& c : entry) {
      if (c == '_') c = ' ';
    }
    options.weedout.push_back(entry);
  });
}

void add_alternatives(Options& options, std::string_view text) {
  for_each_token(text, [&](std::string_view token) {
    // Longer names are cut to alternative_limit characters, not rejected. Unlike the weed list,
    // the number of entries has no limit here.
    options.alternatives.emplace_back(token.substr(0, alternative_limit));
  });
}

// Goes through a std::string because strtol needs a terminating NUL, which a string_view doesn't
// promise. Text after the digits is ignored, so "30s" gives 30, and a value with no leading number
// gives 0.
long number_of(std::string_view value) {
  return std::strtol(std::string(value).c_str(), nullptr, 10);
}

// Pairs a key with a pointer to the Options member it sets, so several keys can share a member and
// a new synonym needs just another row.
struct Synonym {
  std::string_view key;
  PathOption Options::*path;
};
// Path options and their synonyms, matched first (so "page" always means pager).
constexpr Synonym path_keys[] = {
    {"calendar", &Options::calendar},
    {"editor", &Options::editor},
    {"mailedit", &Options::editor},
    {"localsignature", &Options::localsignature},
    {"maildir", &Options::maildir},
    {"folders", &Options::maildir},
    {"pager", &Options::pager},
    {"page", &Options::pager},
    {"print", &Options::print},
    {"printmail", &Options::print},
    {"remotesignature", &Options::remotesignature},
    {"sentmail", &Options::sentmail},
    {"savemail", &Options::sentmail},
    {"saveto", &Options::sentmail},
    {"shell", &Options::shell},
    {"tmpdir", &Options::tmpdir},
};

// The same scheme for int switches, which apply_flag_option sets to 0 or 1. These keys must match
// in full.
struct FlagKey {
  std::string_view key;
  int Options::*flag;
};
constexpr FlagKey flag_keys[] = {
    {"alwaysdelete", &Options::alwaysdelete},
    {"delete", &Options::alwaysdelete},
    {"alwayskeep", &Options::alwayskeep},
    {"alwaysstore", &Options::alwaysstore},
    {"store", &Options::alwaysstore},
    {"ask", &Options::ask},
    {"question", &Options::ask},
    {"askcc", &Options::askcc},
    {"cc", &Options::askcc},
    {"autocopy", &Options::autocopy},
    {"copy", &Options::copy},
    {"forcename", &Options::forcename},
    {"keepempty", &Options::keepempty},
    {"keep", &Options::keepempty},
    {"keypad", &Options::keypad},
    {"hpkeypad", &Options::keypad},
    {"movepage", &Options::movepage},
    {"movewhenpaged", &Options::movepage},
    {"names", &Options::names},
    {"noheader", &Options::noheader},
    {"pointnew", &Options::pointnew},
    {"promptafter", &Options::promptafter},
    {"resolve", &Options::resolve},
    {"savename", &Options::savename},
    {"savebyname", &Options::savename},
    {"sigdashes", &Options::sigdashes},
    {"titles", &Options::titles},
    {"warnings", &Options::warnings},
    {"warning", &Options::warnings},
    {"weed", &Options::weed},
    {"monochrome", &Options::monochrome},
    {"pgpsign", &Options::pgpsign},
    {"pgpencrypt", &Options::pgpencrypt},
};

// Path options: true when `key` names one.
bool apply_path_option(Reader& reader, const std::string& key, std::string_view value) {
  Options& options = reader.options;
  for (const auto& s : path_keys) {
    if (key != s.key) continue;
    PathOption& option = options.*(s.path);
    if (s.path == &Options::tmpdir) {
      // Expansion drops a trailing separator, and every user of tmpdir appends a bare file
      // name to it: give it back, as the default has it.
      option.raw = std::string(value);
      option.expanded = expand_env_path(reader, value);
      // An empty expansion is treated as already ending in a separator; otherwise it would turn
      // into "\", the root directory. An expansion to "/var/tmp" becomes "/var/tmp\".
      char last = option.expanded.empty() ? '\\' : option.expanded.back();
      if (last != '/' && last != '\\') option.expanded += '\\';
    } else {
      set_path(reader, option, value);
    }
    // Tells finish_options to keep this path instead of putting the default sent folder in its
    // place.
    if (s.path == &Options::sentmail) options.sentmail_from_file = true;
    // Choosing one of these two pagers also turns on clear_pages. Another pager leaves clear_pages
    // as it was, since nothing here resets it.
    if (s.path == &Options::pager &&
        (option.expanded == "builtin+" || option.expanded == "internal+"))
      options.clear_pages = 1;
    return true;
  }
  return false;
}

struct TextKey {
  std::string_view key;
  std::string Options::*text;
};
// Options taken as they are written.
constexpr TextKey text_keys[] = {
    {"fullname", &Options::fullname},       {"name", &Options::fullname},
    {"username", &Options::fullname},       {"popserver", &Options::popserver},
    {"pgpkey", &Options::pgpkey},           {"popsignature", &Options::popsignature},
    {"attribution", &Options::attribution},
};

// Number options, the limits of bounceback and timeout among them: true when `key` names one.
bool apply_number_option(Options& options, const std::string& key, std::string_view value) {
  if (key == "poptime") {
    options.poptime = int(number_of(value));
    return true;
  }
  if (key == "bounce" || key == "bounceback") {
    long n = number_of(value);
    // 35 is the highest value accepted: "bounce = 40" warns and stores 0. A value too large is
    // thus replaced by 0, not lowered to the limit.
    if (n > 35) {
      terminal_printf("Warning: bounceback is set to greater than %d (max-hops). Ignored.\n", 35);
      n = 0;
    }
    options.bounceback = int(n);
    return true;
  }
  if (key == "userlevel") {
    options.userlevel = int(number_of(value));
    return true;
  }
  if (key == "timeout") {
    long n = number_of(value);
    // 10 is the lowest value accepted. A value that isn't a number reads as 0 and so gets the same
    // warning.
    if (n < 10) {
      terminal_printf("Warning: timeout is set to less than 10 seconds. Ignored.\n");
      n = 0;
    }
    options.timeout = n;
    return true;
  }
  return false;
}

// The flags of the table and those that set more than their own variable.
bool apply_flag_option(Options& options, const std::string& key, std::string_view value) {
  for (const auto& f : flag_keys) {
    if (key == f.key) {
      options.*(f.flag) = flag_value_of(value);
      return true;
    }
  }
  if (key == "softkeys" || key == "hpsoftkeys") {
    options.softkeys = flag_value_of(value);
    // Soft keys bring the keypad with them. Turning them off leaves the keypad setting alone, as a
    // line of its own may have set it.
    if (options.softkeys) options.keypad = 1;
    return true;
  }
  if (key == "arrow") {
    // Adds instead of assigning, so "arrow = off" adds 0 and does not clear an arrow that was
    // already set.
    options.arrow += flag_value_of(value);
    return true;
  }
  // Matches by prefix, so "form" and "forms" both work. On is stored as 2, not 1.
  if (key.rfind("form", 0) == 0) {
    options.forms = flag_value_of(value) ? 2 : 0;
    return true;
  }
  if (key.rfind("menu", 0) == 0) {
    // The file can turn the menu off, never on.
    if (options.menu) options.menu = flag_value_of(value);
    return true;
  }
  if (key == "alwaysleave") {
    int on = flag_value_of(value);
    // One key drives two opposite switches: on gives alwayskeep 1 and alwaysstore 0, off gives the
    // reverse. A later line naming either switch still overrides its half.
    options.alwayskeep = on;
    options.alwaysstore = !on;
    return true;
  }
  return false;
}

// True when the key was one of ours (the line then sets the continuation mode).
bool apply(Reader& reader, const std::string& key, std::string_view value, int line_number,
           Continuation& continuation) {
  Options& options = reader.options;
  // The order of the tests matters: the path and text tables match whole keys and come first,
  // while the flag options, with their prefix matches on "form" and "menu", see just the keys that
  // nothing else claimed.
  if (apply_path_option(reader, key, value)) return true;
  for (const auto& t : text_keys) {
    if (key == t.key) {
      options.*(t.text) = std::string(value);
      return true;
    }
  }
  if (apply_number_option(options, key, value)) return true;
  if (key == "signature") {
    std::string low = ascii_lower(value);
    // Only the exact words are refused, so a file called "on.sig" is still taken as a signature.
    // Otherwise both signatures are set, and a later "localsignature" or "remotesignature" line
    // can change one of them.
    if (low == "on" || low == "off") {
      terminal_printf("\"signature\" used in obsolete way in .orv/orvrc file. Ignored!\n\r");
      terminal_printf("\t(Signature should specify the filename to use rather than on/off.)\n\r\n");
    } else {
      set_path(reader, options.localsignature, value);
      set_path(reader, options.remotesignature, value);
    }
    return true;
  }
  if (key == "prefix") {
    options.prefix = std::string(value);
    // Blanks at the end of a value are stripped before it gets here, so an underscore is the way
    // to end the prefix with one: ">_" becomes "> ".
    for (char& c : options.prefix) {
      if (c == '_') c = ' ';
    }
    return true;
  }
  if (key == "receivedmail" || key == "mailbox") {
    set_path(reader, options.receivedmail, value);
    // Without this flag finish_options would replace the path with the default received folder.
    options.receivedmail_from_file = true;
    return true;
  }
  if (key == "escape") {
    // Just the first character counts. Reading it needs a value that isn't empty, which
    // read_option_line ensures before it calls apply.
    options.escape = value[0];
    return true;
  }
  if (key == "weedout") {
    add_weeds(reader, value);
    // Lets the following lines add to the list without repeating the key. The caller has already
    // reset the mode, so setting it here is what starts or prolongs a list.
    continuation = Continuation::weed;
    return true;
  }
  if (key == "alternatives") {
    add_alternatives(options, value);
    continuation = Continuation::alternatives;
    return true;
  }
  if (key == "sortby" || key == "sort") {
    int code = sort_key_code(value);
    // An unknown order is reported with its line number and sortby keeps the value it had. The key
    // still counts as recognised, so the line isn't reported a second time or taken as part of a
    // list.
    if (code == 0) {
      terminal_printf("I can't understand sort key %s in line %d in your \"orv.orv\" file\n",
                      ascii_lower(value).c_str(), line_number);
    } else {
      options.sortby = code;
    }
    return true;
  }
  if (key == "printsep") {
    options.printsep = decode_escaped_text(value);
    return true;
  }
  if (key == "messagesep") {
    options.messagesep = decode_escaped_text(value);
    return true;
  }
  return apply_flag_option(options, key, value);
}

std::string home_options_path(Reader& reader) {
  const ReaderPaths& paths = reader.paths;
  return expand_env_path(reader, paths.home_dir + "/orv.rc");
}

bool readable(const std::string& path) { return platform::DosFile::open(path, "r") != nullptr; }

void create_options_file(Reader& reader, const std::string& path) {
  const ReaderPaths& paths = reader.paths;
  // The home directory has to exist before the options file can be opened for writing inside it.
  make_directories(expand_env_path(reader, paths.home_dir));
  // A file that can already be read is left as it is, since opening with "w" would empty it.
  if (!readable(path)) {
    auto out = platform::DosFile::open(path, "w");
    if (!out) {
      terminal_printf("Failed to open %s for writing!\n", platform::native_path(path).c_str());
    } else {
      // The new file is a copy of the package's template, or a minimal text that names an editor
      // when there is no template.
      auto templ = platform::DosFile::open(expand_env_path(reader, "$E\\orvrc.def"), "r");
      if (templ) {
        std::string line;
        while (line.clear(), templ->gets(line)) out->puts(line);
      } else {
        out->puts("# init orv.rc file\neditor=edit\n\n");
      }
      out->close();
    }
  }
  if (!paths.incoming_mailbox.empty() && !readable(paths.incoming_mailbox)) {
    // Append mode creates the mailbox without cutting off mail that may have arrived since the
    // check. The private mode is there because the file will hold the user's mail.
    if (auto box =
            platform::DosFile::open(paths.incoming_mailbox, "a", platform::private_file_mode))
      box->close();
  }
}

}  // namespace

int flag_value_of(std::string_view value) {
  std::string low = ascii_lower(value);
  // A prefix test, so "Yes, please" is on. Whatever else is written counts as off, "1" included.
  // The result is exactly 0 or 1, which the adding of "arrow" relies on.
  return low.rfind("on", 0) == 0 || low.rfind("yes", 0) == 0 || low.rfind("true", 0) == 0;
}

int sort_key_code(std::string_view value) {
  // The sign of a code gives the direction and its size the field: "from" is 3 and "rev-from" is
  // -3. That leaves 0 free to mean no match.
  std::string v = ascii_lower(value);
  struct Name {
    const char* name;
    int code;
  };
  static constexpr Name names[] = {
      {"sent", 1},
      {"reverse-sent", -1},
      {"rev-sent", -1},
      {"received", 2},
      {"recieved", 2},
      {"from", 3},
      {"sender", 3},
      {"reverse-from", -3},
      {"rev-from", -3},
      {"reverse-sender", -3},
      {"rev-sender", -3},
      {"size", 4},
      {"lines", 4},
      {"reverse-size", -4},
      {"rev-size", -4},
      {"reverse-lines", -4},
      {"rev-lines", -4},
      {"subject", 5},
      {"reverse-subject", -5},
      {"rev-subject", -5},
      {"status", 6},
      {"reverse-status", -6},
      {"rev-status", -6},
      {"mailbox", 7},
      {"folder", 7},
      {"reverse-mailbox", -7},
      {"rev-mailbox", -7},
      {"reverse-folder", -7},
      {"rev-folder", -7},
      {"threads", 8},
      {"thread", 8},
      {"reverse-threads", -8},
      {"rev-threads", -8},
      {"reverse-thread", -8},
      {"rev-thread", -8},
  };
  for (const auto& n : names) {
    if (v == n.name) return n.code;
  }
  // By prefix, so that both spellings listed above for the forward order, "received" and
  // "recieved", also work reversed.
  if (v.rfind("reverse-rec", 0) == 0 || v.rfind("rev-rec", 0) == 0) return -2;
  return 0;
}

void set_option_defaults(Reader& reader) {
  const Environment& env = reader.environment;
  Options& o = reader.options;
  // Assigned, not appended, so a second call starts the list afresh. The marker goes last, so
  // entries from the options file land after it.
  o.weedout = {">From",     "In-Reply-To:",   "References:", "Newsgroups:",
               "Received:", "Apparently-To:", "Message-Id:", "Content-Type:",
               "From",      "X-Mailer:",      "Status:",     std::string(weed_defaults_marker)};
  o.alternatives.clear();
  o.localsignature = PathOption{};
  o.remotesignature = PathOption{};
  std::string shell = env.value_or("SHELL", "command.com /c");
  o.shell = PathOption{shell, shell};
  std::string pager = env.value_or("PAGER", "builtin+");
  o.pager = PathOption{pager, pager};
  // The editor a Linux user has chosen for every program, else vi.
  std::string editor = env.value("VISUAL");
  if (editor.empty()) editor = env.value_or("EDITOR", "vi");
  o.editor = PathOption{editor, editor};
  // Temporary files go to a directory of the user's own, never the package directory.
  std::string tmp = platform::private_temp_directory(env.value("TMPDIR"));
  // Used when no private directory could be had. The separator is added because file names are
  // appended to tmpdir directly.
  if (tmp.empty()) tmp = expand_env_path(reader, env.value_or("TMPDIR", "/tmp")) + '\\';
  o.tmpdir = PathOption{tmp, tmp};
  o.print = PathOption{"print %s", "print %s"};
  std::string home = expand_env_path(reader, reader.paths.home_dir);
  // Built from the home directory found above. The path is only named here; finish_options checks
  // that it exists, once the file has had its chance to change it.
  std::string maildir = expand_env_path(reader, home + "/folders");
  o.maildir = PathOption{maildir, maildir};
  std::string calendar = expand_env_path(reader, home + "/");
  o.calendar = PathOption{calendar, calendar};
}

namespace {

// One line with its 1-based number; `continuation` carries over from line to line.
void read_option_line(Reader& reader, std::string_view line, int line_number,
                      Continuation& continuation) {
  std::string_view original = line;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Comments and lines of fewer than two characters return before the continuation mode is
  // touched, so a list may run on across them.
  if (line.size() < 2 || line[0] == '#') return;
  // The system reads a name only up to a NUL byte, so a value holding one would name another
  // file than it shows ("tmpdir /bin\0" would name /bin itself).
  if (line.find('\0') != std::string_view::npos) {
    terminal_printf("Line %d in your \"orv.rc\" file holds a NUL byte: ignored.\n\r", line_number);
    return;
  }

  size_t i = 0;
  std::string key;
  // The key is folded to lower case and ends at the first character that is not a letter, digit,
  // '-' or '_'. A line that begins with a blank has an empty key, which no option matches, so it
  // can serve as a continuation line.
  while (i < line.size() &&
         (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '-' || line[i] == '_')) {
    char c = char(std::tolower(static_cast<unsigned char>(line[i])));
    key += c == '_' ? '-' : c;
    ++i;
  }
  if (i < line.size()) ++i;  // the character that ended the key
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // The separator may be blanks, '=' or both. In "sortby = rev-sent" the blank ends the key, then
  // '=' and the next blank are skipped, leaving "rev-sent"; in "sortby=rev-sent" the '=' itself
  // ended the key.
  if (i < line.size() && line[i] == '=') ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string_view value = line.substr(i);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\n'))
    value.remove_suffix(1);
  // A key without a value changes nothing, and this return is what lets apply look at value[0].
  if (value.empty()) return;

  Continuation before = continuation;
  // Cleared before apply, so a recognised option ends a running list unless it begins one itself.
  // An unrecognised line gets the old mode back below, which lets a list span any number of lines.
  continuation = Continuation::none;
  if (apply(reader, key, value, line_number, continuation)) return;
  continuation = before;
  // A continuation line has no key, so the list takes the line from its start and not just the
  // part split off as the value.
  std::string_view whole = line;
  if (continuation == Continuation::weed) {
    add_weeds(reader, whole);
  } else if (continuation == Continuation::alternatives) {
    add_alternatives(reader.options, whole);
  } else {
    terminal_printf("I can't understand line %d in your \"orv.rc\" file:\n> %s\n", line_number,
                    std::string(original.substr(0, line.size())).c_str());
    terminal_printf("Press a key to continue:");
    reader.screen.read_key();
    terminal_printf("\n");
  }
}

}  // namespace

void read_options_text(Reader& reader, std::string_view text) {
  Continuation continuation = Continuation::none;
  // Counts the pieces handed on, so a line of 300 characters uses two numbers and the lines after
  // it are reported one higher than their place in the file.
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    std::string_view line = text.substr(pos, end - pos);
    // At most 255 characters a line; the rest reads as the next line.
    while (line.size() > 255 && !(line.size() == 256 && line.back() == '\n')) {
      read_option_line(reader, line.substr(0, 255), ++number, continuation);
      line.remove_prefix(255);
    }
    read_option_line(reader, line, ++number, continuation);
    pos = end;
  }
}

bool read_options_file(Reader& reader, std::string_view path) {
  auto in = platform::DosFile::open(path, "r");
  if (!in) return false;
  // The file is gathered whole before it is split, so a line that crosses the edge of a buffer
  // stays in one piece. An empty file still counts as read.
  std::string text;
  char buf[4096];
  size_t got;
  while ((got = in->read(buf, sizeof buf)) > 0) text.append(buf, got);
  read_options_text(reader, text);
  return true;
}

// An older version kept the POP password in orv.rc under a byte substitution: the line is
// taken out of the file once it has been read (the password lives on for this session only).
static void drop_password_lines(const std::string& path) {
  std::string text;
  if (!platform::read_plain_file(path, text)) return;
  std::string kept;
  bool dropped = false;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string_view line = std::string_view(text).substr(start, end - start);
    size_t key = line.find_first_not_of(" \t");
    // Matches the key in any case, after leading blanks, when '=' is the next character that isn't
    // blank. "PopSignature = x" goes, while "popsignatures=x" stays. The length is proved by the
    // first comparison, so the second substr can't start past the end of the line.
    if (key != std::string_view::npos && ascii_lower(line.substr(key, 12)) == "popsignature" &&
        line.substr(key + 12).find_first_not_of(" \t") == line.substr(key + 12).find('=')) {
      dropped = true;
    } else {
      kept += line;
    }
    start = end;
  }
  // With nothing to take out, the file is not rewritten at all.
  if (!dropped) return;
  // Made anew, readable by the user only (it held a password).
  const std::string fresh = path + ".new";
  // Clears a leftover from an interrupted run, which would otherwise make the exclusive creation
  // fail.
  platform::remove_file(fresh);
  auto out = platform::DosFile::create_exclusive(fresh, true);
  if (!out) return;
  // The new text is written, synced and closed before the rename, so the old file stays in place
  // until its replacement is complete. On failure the copy is removed and the old file remains.
  bool ok = out->puts(kept) && out->sync();
  // close comes first in the expression so that it runs even when writing has failed.
  ok = out->close() && ok;
  if (!ok || !platform::rename_file(fresh, path)) platform::remove_file(fresh);
}

void finish_options(Reader& reader) {
  Options& o = reader.options;
  platform::FileStat st;
  // Checked after the file was read, because a "maildir" line may have moved the directory. An
  // ordinary file of that name counts as missing too.
  if (!platform::stat_file(o.maildir.expanded, st) || !st.is_directory) {
    // Batch mode can't put the question to the user, so it explains itself and ends the program.
    if (reader.startup_flags.send_only) {
      terminal_printf(
          "\n\rNotice:\n\rORV requires the use of a folders directory to store your "
          "mail folders in.\n\r");
      terminal_printf("I'd like to create the directory %s for you,\n\rbut I can't in",
                      o.maildir.expanded.c_str());
      terminal_printf(" \"batch mode\". Please run ORV in \"normal mode\" first.\n\r");
      reader.front_end().options_notice("batch: no folders", "Trace");
      end_program(reader, 0);
    }
    // A refusal isn't an error: the reader carries on without the directory.
    if (ask_create(reader, o.maildir.expanded, o.tmpdir.expanded)) {
      make_directories(o.maildir.expanded);
      make_directories(o.tmpdir.expanded);
    }
  }
  std::string home = expand_env_path(reader, reader.paths.home_dir);
  if (!o.receivedmail_from_file) {
    std::string v = home + "\\received";
    o.receivedmail = PathOption{v, v};
  }
  if (!o.sentmail_from_file) {
    std::string v = home + "\\sent";
    o.sentmail = PathOption{v, v};
  }
  // Done last, when maildir is final, so it doesn't matter whether "maildir" stands before or
  // after the folder lines in the file. With maildir "/m", "=work" becomes "/m\work"; raw keeps
  // the shorthand as typed.
  for (PathOption* folder : {&o.receivedmail, &o.sentmail}) {
    const std::string& e = folder->expanded;
    if (!e.empty() && (e[0] == '+' || e[0] == '%' || e[0] == '=')) {
      folder->expanded = o.maildir.expanded + "\\" + e.substr(1);
    }
  }
}

void read_options(Reader& reader) {
  Options& o = reader.options;
  // Must come first, since the file's lines override these values and its weed entries are added
  // to the default list.
  set_option_defaults(reader);
  std::string path = home_options_path(reader);
  bool created = false;
  if (!platform::file_exists(path)) {
    if (reader.startup_flags.send_only) {
      terminal_printf("\n\rNotice:\n\r");
      terminal_printf("This version of ORV requires the use of an orv directory to store your\n");
      terminal_printf("\rorv.rc and alias files. I'd like to create the directory orv for you\n");
      terminal_printf("\rand set it up, but I can't in \"batch mode\".\n");
      terminal_printf("\rPlease run ORV in \"normal mode\" first.\n\r");
      reader.front_end().options_notice("Batch: no dir", "Trace");
      end_program(reader, 0);
    }
    // If the user declines, nothing is created, and the open below fails and falls back to the
    // package's template.
    if (ask_create(reader, path, reader.paths.incoming_mailbox)) {
      create_options_file(reader, path);
      created = true;
    }
  }
  // Tries the user's file, then the template, and failing both leaves the defaults standing. A
  // missing file is therefore never fatal at this point.
  if (!read_options_file(reader, path)) {
    terminal_printf("Warning: could not open new \"%s\"", platform::native_path(path).c_str());
    std::string fallback = expand_env_path(reader, "$E/orvrc.def");
    if (!read_options_file(reader, fallback)) {
      terminal_printf("\nWarning: could not open \"%s\"", platform::native_path(fallback).c_str());
      terminal_printf("\nUsing default parameters.\n\r");
    }
  }
  // Runs after the value has been loaded, so this session keeps it while the user's own file loses
  // the line.
  if (!o.popsignature.empty()) drop_password_lines(path);
  // The folder directory and tmpdir the user agreed to are those the new file names (the
  // default tmpdir, $E\tmp, may lie in a read-only package directory).
  if (created) {
    // Made before finish_options looks for the folder directory, so that a user who has just
    // agreed is not asked a second time.
    make_directories(o.maildir.expanded);
    make_directories(o.tmpdir.expanded);
  }
  finish_options(reader);
}

}  // namespace orv
