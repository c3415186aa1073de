/*
 * Turns script text into commands and plays them against the program's windows as a user would.
 * parse_script checks the whole text first, words and numbers included, so a mistake on the last
 * line is reported before anything is clicked, and run can convert words without checking them
 * again. ScriptRunner::step is then called repeatedly by a waiting message loop; each call tries
 * the current command once and either moves on, asks to be called again shortly, or fails the
 * script for good. Commands act on the window chosen by wait or target, or else on the active one.
 */
#include "platform/win/script.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/text/ascii_case.h"
#include "platform/win/detail/line_tokens.h"
#include "platform/win/dialog.h"
#include "platform/win/message_loop.h"
#include "platform/win/snapshot.h"
#include "platform/win/user_input.h"
#include "platform/win/window.h"

namespace platform::win {

namespace {

// Applies to a wait command that gives no number of seconds.
constexpr double default_wait_seconds = 10.0;
// How soon a command that is not done yet is tried again.
constexpr auto poll_interval = std::chrono::milliseconds(20);

using platform::text::ascii_lower;

bool tokenize(std::string_view line, std::vector<std::string>& words_r, std::string& error_r) {
  std::vector<detail::LineToken> tokens;
  if (!detail::split_line_tokens(line, tokens, error_r)) return false;
  words_r.clear();
  for (auto& token : tokens) words_r.push_back(std::move(token.text));
  return true;
}

// The whole word must be a number: "12x", "+5" and values too large for int are refused. value_r
// may have been written even then, so callers must go by the result.
bool to_int(const std::string& word, int& value_r) {
  if (word.empty()) return false;
  const char* last = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), last, value_r);
  return ec == std::errc() && ptr == last;
}

bool to_seconds(const std::string& word, double& value_r) {
  if (word.empty()) return false;
  char* end = nullptr;
  value_r = std::strtod(word.c_str(), &end);
  // Requiring the end of the word refuses "5s". The comparisons also turn away infinity and NaN,
  // both of which strtod accepts.
  return end && *end == 0 && value_r >= 0 && value_r < 1e6;
}

// Number of arguments each verb takes: minimum and maximum.
struct Arity {
  std::size_t least;
  std::size_t most;
};
// The counts leave out the verb itself. They are only a first check: the tests in parse_script
// narrow them for verbs whose form depends on the first word.
const std::map<std::string, Arity>& verbs() {
  static const std::map<std::string, Arity> table = {
      {"wait", {1, 3}},     {"target", {1, 2}}, {"click", {1, 1}},   {"select", {2, 2}},
      {"dclick", {2, 2}},   {"set", {2, 2}},    {"check", {2, 2}},   {"type", {1, 1}},
      {"key", {1, 64}},     {"menu", {1, 1}},   {"sysmenu", {1, 1}}, {"close", {0, 0}},
      {"snapshot", {1, 1}}, {"sleep", {1, 1}},  {"expect", {2, 4}},  {"quit", {0, 1}},
      {"focus", {1, 1}},
  };
  return table;
}

const std::map<std::string, int>& system_commands() {
  static const std::map<std::string, int> table = {
      {"restore", SC_RESTORE}, {"minimize", SC_MINIMIZE}, {"maximize", SC_MAXIMIZE},
      {"close", SC_CLOSE},     {"move", SC_MOVE},         {"size", SC_SIZE},
  };
  return table;
}

// The key code and the character that goes with it, 0 for keys that type nothing.
struct KeyName {
  int key;
  int character;
};
const std::map<std::string, KeyName>& key_names() {
  static const std::map<std::string, KeyName> table = {
      {"enter", {VK_RETURN, '\r'}}, {"return", {VK_RETURN, '\r'}}, {"esc", {VK_ESCAPE, 27}},
      {"escape", {VK_ESCAPE, 27}},  {"tab", {VK_TAB, '\t'}},       {"space", {VK_SPACE, ' '}},
      {"backspace", {VK_BACK, 8}},  {"delete", {VK_DELETE, 0}},    {"insert", {VK_INSERT, 0}},
      {"up", {VK_UP, 0}},           {"down", {VK_DOWN, 0}},        {"left", {VK_LEFT, 0}},
      {"right", {VK_RIGHT, 0}},     {"home", {VK_HOME, 0}},        {"end", {VK_END, 0}},
      {"pgup", {VK_PRIOR, 0}},      {"pgdn", {VK_NEXT, 0}},
  };
  return table;
}

// "shift-tab", "alt-x", "ctrl-c", "f5", "enter", a single character.
bool parse_key(const std::string& word, int& key_r, int& character_r, unsigned& modifiers_r) {
  std::string name = ascii_lower(word);
  modifiers_r = 0;
  for (;;) {
    // Prefixes may be combined in any order: "ctrl-shift-tab" sheds "ctrl-", then "shift-", and
    // leaves "tab". The length tests keep a bare "shift-" from becoming a modifier with an empty
    // key name.
    if (name.rfind("shift-", 0) == 0 && name.size() > 6) {
      modifiers_r |= KEY_SHIFT;
      name = name.substr(6);
    } else if (name.rfind("alt-", 0) == 0 && name.size() > 4) {
      modifiers_r |= KEY_ALT;
      name = name.substr(4);
    } else if (name.rfind("ctrl-", 0) == 0 && name.size() > 5) {
      modifiers_r |= KEY_CONTROL;
      name = name.substr(5);
    } else {
      break;
    }
  }
  auto named = key_names().find(name);
  if (named != key_names().end()) {
    key_r = named->second.key;
    character_r = named->second.character;
    return true;
  }
  int n = 0;
  // "f5" becomes VK_F1 + 4 and "f13" is refused. A lone "f" is too short for this test and is
  // taken as a letter below.
  if (name.size() >= 2 && name[0] == 'f' && to_int(name.substr(1), n) && n >= 1 && n <= 12) {
    key_r = VK_F1 + n - 1;
    character_r = 0;
    return true;
  }
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    // Letters and digits use their upper-case code as the key; other characters have key 0 and are
    // carried by the character alone.
    key_r = std::isalnum(c) ? std::toupper(c) : 0;
    // With ctrl a letter becomes its control character: for "ctrl-c", 'C' - '@' is 67 - 64 = 3.
    character_r = (modifiers_r & KEY_CONTROL) && std::isalpha(c) ? (std::toupper(c) - '@') : c;
    return true;
  }
  return false;
}

// The newest visible dialog of a template, or the newest visible window with a caption.
HWND find_dialog(const std::string& template_name) {
  HWND found = 0;
  std::string want = ascii_lower(template_name);
  // The search runs to the end on purpose, so that the last match wins.
  for (HWND h : top_level_windows()) {
    const Window* w = find_window(h);
    if (w && w->visible && w->kind == WindowKind::dialog && ascii_lower(w->template_name) == want)
      found = h;
  }
  return found;
}

HWND find_captioned(const std::string& caption) {
  HWND found = 0;
  for (HWND h : top_level_windows()) {
    const Window* w = find_window(h);
    // The caption must match exactly, case included, unlike a template name.
    if (w && w->visible && w->caption == caption) found = h;
  }
  return found;
}

}  // namespace

// Stops at the first error. Commands are gathered in a local vector and handed over only at the
// end, so commands_r is unchanged when this returns -1.
int parse_script(std::string_view text, std::string_view origin,
                 std::vector<ScriptCommand>& commands_r, std::string& error_r) {
  // Left in place, the mark would become part of the first word.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  std::vector<ScriptCommand> commands;
  int line_number = 0;
  std::size_t position = 0;
  auto fail = [&](const std::string& what) {
    error_r = std::string(origin) + ":" + std::to_string(line_number) + ": " + what;
    return -1;
  };
  while (position < text.size()) {
    std::size_t end = text.find('\n', position);
    // The last line needs no line feed; position then lands past the end of the text and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(position, end - position);
    position = end + 1;
    ++line_number;
    std::vector<std::string> words;
    std::string error;
    if (!tokenize(line, words, error)) return fail(error);
    // Lines without words are skipped after being counted, so the numbers in messages match the
    // script.
    if (words.empty()) continue;
    ScriptCommand command;
    command.line = line_number;
    command.verb = ascii_lower(words[0]);
    command.words.assign(words.begin() + 1, words.end());
    auto arity = verbs().find(command.verb);
    if (arity == verbs().end()) return fail("unknown command '" + words[0] + "'");
    if (command.words.size() < arity->second.least || command.words.size() > arity->second.most) {
      return fail("wrong number of words for " + command.verb);
    }
    const auto& w = command.words;
    int number = 0;
    double seconds = 0;
    const std::string& verb = command.verb;
    if (verb == "wait") {
      std::string what = ascii_lower(w[0]);
      // Index of the optional number of seconds: 1 in "wait closed 5", 2 in "wait dialog LOGIN 5".
      std::size_t bound_at = what == "closed" ? 1 : 2;
      if ((what == "dialog" || what == "window") ? w.size() < 2 : what != "closed") {
        return fail("expected: wait dialog NAME | wait window \"Caption\" | wait closed");
      }
      // The table allows three words for any wait, so "wait closed 5 6" gets this far and is
      // refused here.
      if (w.size() > bound_at + 1) return fail("wrong number of words for wait");
      if (w.size() == bound_at + 1 && !to_seconds(w[bound_at], seconds)) {
        return fail("bad number of seconds '" + w[bound_at] + "'");
      }
    } else if (verb == "target") {
      std::string what = ascii_lower(w[0]);
      if (!((what == "dialog" || what == "window") && w.size() == 2) &&
          !(what == "active" && w.size() == 1)) {
        return fail("expected: target dialog NAME | target window \"Caption\" | target active");
      }
    } else if (verb == "click" || verb == "menu" || verb == "set" || verb == "focus") {
      // Only the form of the id can be checked now; whether such a control exists is found out
      // when the command runs.
      if (!to_int(w[0], number)) return fail("bad control id '" + w[0] + "'");
    } else if (verb == "select" || verb == "dclick" || verb == "check") {
      if (!to_int(w[0], number)) return fail("bad control id '" + w[0] + "'");
      // The second number is a line index or a check state, neither of which may be negative.
      if (!to_int(w[1], number) || number < 0) return fail("bad number '" + w[1] + "'");
    } else if (verb == "sysmenu") {
      if (!to_int(w[0], number) && !system_commands().count(ascii_lower(w[0]))) {
        return fail("bad system menu item '" + w[0] + "'");
      }
    } else if (verb == "key") {
      int key = 0, character = 0;
      unsigned modifiers = 0;
      for (const auto& k : w) {
        // Parsed only to check the names; run parses them again when it presses the keys.
        if (!parse_key(k, key, character, modifiers)) return fail("unknown key '" + k + "'");
      }
    } else if (verb == "sleep") {
      if (!to_seconds(w[0], seconds)) return fail("bad number of seconds '" + w[0] + "'");
    } else if (verb == "quit") {
      if (!w.empty() && !to_int(w[0], number)) return fail("bad exit code '" + w[0] + "'");
    } else if (verb == "expect") {
      std::string what = ascii_lower(w[0]);
      // Each size test comes before the words it guards, so a short command fails the test rather
      // than reading past its words.
      bool ok =
          (what == "caption" && w.size() == 2) ||
          (what == "text" && w.size() == 3 && to_int(w[1], number)) ||
          (what == "checked" && w.size() == 3 && to_int(w[1], number) && to_int(w[2], number)) ||
          (what == "line" && w.size() == 4 && to_int(w[1], number) && to_int(w[2], number)) ||
          (what == "lines" && w.size() == 3 && to_int(w[1], number) && to_int(w[2], number));
      if (!ok) {
        return fail(
            "expected: expect caption \"text\" | expect text ID \"text\" | expect checked ID N "
            "| expect line ID INDEX \"text\" | expect lines ID COUNT");
      }
    }
    commands.push_back(std::move(command));
  }
  commands_r = std::move(commands);
  return 0;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, std::string origin)
    : commands_(std::move(commands)), origin_(std::move(origin)) {}

// A failed script counts as finished, so callers that must tell the two apart ask failed().
bool ScriptRunner::finished() const { return failed_ || next_ >= commands_.size(); }

HWND ScriptRunner::target() const {
  // A target that has been closed gives way to the active window, so a script can go on without
  // naming a new one.
  if (target_ && IsWindow(target_)) return target_;
  return GetActiveWindow();
}

// Ends the script: with failed_ set, step does nothing more. It returns false so that run can
// report and leave in one statement.
bool ScriptRunner::fail(const ScriptCommand& command, const std::string& what) {
  failed_ = true;
  error_ = origin_ + ":" + std::to_string(command.line) + ": " + command.verb + ": " + what;
  return false;
}

// True means a command was completed. False means that the script is over, has failed or must
// wait; only when waiting is deadline_r set or brought forward, to the time of the next try.
bool ScriptRunner::step(Clock::time_point now, std::optional<Clock::time_point>& deadline_r) {
  if (finished()) return false;
  const ScriptCommand& command = commands_[next_];
  // Set on the first try of a command and kept through its repeats, so that wait and sleep measure
  // from when they began. Completing the command clears it for the next one.
  if (!started_) started_ = now;
  bool done = false;
  if (!run(command, now, done)) return false;
  if (done) {
    ++next_;
    started_.reset();
    return true;
  }
  auto again = now + poll_interval;
  // An earlier deadline from the caller is kept.
  if (!deadline_r || again < *deadline_r) deadline_r = again;
  return false;
}

// Returns false only through fail. A command that has to be tried again returns true with done_r
// false. The words must have passed parse_script, as they are indexed and converted here without
// checks.
bool ScriptRunner::run(const ScriptCommand& command, Clock::time_point now, bool& done_r) {
  const auto& w = command.words;
  const std::string& verb = command.verb;
  done_r = true;
  auto number = [&](std::size_t i) {
    int n = 0;
    to_int(w[i], n);
    return n;
  };
  auto bound_passed = [&](std::size_t bound_at) {
    double seconds = default_wait_seconds;
    if (w.size() > bound_at) to_seconds(w[bound_at], seconds);
    return now - *started_ > std::chrono::duration<double>(seconds);
  };

  if (verb == "wait") {
    std::string what = ascii_lower(w[0]);
    HWND found = 0;
    if (what == "dialog") found = find_dialog(w[1]);
    if (what == "window") found = find_captioned(w[1]);
    if (what == "closed") {
      // Uses target_ itself, not target(), which would fall back to another window once this one
      // is closed and so wait for the wrong one. Without a target the wait is over at once.
      HWND t = target_;
      if (!t || !IsWindowVisible(t)) return true;
    } else if (found) {
      // The window found becomes the target of the commands that follow.
      target_ = found;
      return true;
    }
    // Tested after the search, so a window that is there on a late try still counts, and a bound
    // of 0 still gets one look.
    if (bound_passed(what == "closed" ? 1 : 2)) {
      return fail(command, what == "closed" ? "the window is still open"
                                            : "no " + what + " " + w[1] + " appeared in time");
    }
    done_r = false;
    return true;
  }
  if (verb == "sleep") {
    double seconds = 0;
    to_seconds(w[0], seconds);
    // "sleep 0" is done on its first try; longer sleeps end at the first try after their time is
    // up.
    done_r = now - *started_ >= std::chrono::duration<double>(seconds);
    return true;
  }
  if (verb == "target") {
    std::string what = ascii_lower(w[0]);
    HWND found = what == "active"   ? GetActiveWindow()
                 : what == "dialog" ? find_dialog(w[1])
                                    : find_captioned(w[1]);
    // Unlike wait, target does not try again: the window must already be there.
    if (!found) return fail(command, "no such window");
    target_ = found;
    return true;
  }
  if (verb == "quit") {
    PostQuitMessage(w.empty() ? 0 : number(0));
    return true;
  }
  if (verb == "snapshot") {
    if (!write_snapshot(w[0])) return fail(command, "cannot write " + w[0]);
    return true;
  }

  // The verbs above do without a window to act on; from here on one is required.
  HWND t = target();
  if (!t) return fail(command, "no window to act on");
  bool ok = true;
  if (verb == "click") {
    ok = click_control(t, number(0));
  } else if (verb == "select") {
    ok = select_list_line(t, number(0), number(1));
  } else if (verb == "dclick") {
    ok = double_click_list_line(t, number(0), number(1));
  } else if (verb == "set") {
    ok = set_edit_text(t, number(0), w[1]);
  } else if (verb == "check") {
    // Clicks until the box shows the state (at most a full round).
    ok = GetDlgItem(t, number(0)) != 0;
    // The state is read before each click, so a box that already shows the wanted state is not
    // clicked.
    for (int i = 0; ok && i < 3 && IsDlgButtonChecked(t, number(0)) != number(1); ++i) {
      ok = click_control(t, number(0));
    }
    // Three clicks may still not reach the state, for example one the box does not have; the
    // command then fails.
    ok = ok && IsDlgButtonChecked(t, number(0)) == number(1);
  } else if (verb == "focus") {
    ok = focus_control(t, number(0));
  } else if (verb == "type") {
    ok = type_text(t, w[0]);
  } else if (verb == "key") {
    for (const auto& k : w) {
      int key = 0, character = 0;
      unsigned modifiers = 0;
      parse_key(k, key, character, modifiers);
      // Once a key is refused, the rest are not pressed.
      ok = ok && press_key(t, key, character, modifiers);
    }
  } else if (verb == "menu") {
    ok = choose_menu_item(t, number(0));
  } else if (verb == "sysmenu") {
    auto named = system_commands().find(ascii_lower(w[0]));
    // Names are looked up first; any other word was checked to be a number and is used as the
    // item's id.
    ok = choose_system_menu_item(t, named != system_commands().end() ? named->second : number(0));
  } else if (verb == "close") {
    ok = close_window(t);
  } else if (verb == "expect") {
    std::string what = ascii_lower(w[0]);
    std::string got;
    std::string want;
    if (what == "caption") {
      got = GetWindowText(t);
      want = w[1];
    } else if (what == "text") {
      // Reports a missing control by its id instead of as a difference in text.
      if (!GetDlgItem(t, number(1))) return fail(command, "no control " + w[1]);
      got = GetDlgItemText(t, number(1));
      want = w[2];
    } else if (what == "checked") {
      if (!GetDlgItem(t, number(1))) return fail(command, "no control " + w[1]);
      got = std::to_string(IsDlgButtonChecked(t, number(1)));
      want = std::to_string(number(2));
    } else if (what == "line") {
      if (list_count(t, number(1)) < 0) return fail(command, "no list " + w[1]);
      // An index past the end reads as "", so expecting an empty text there succeeds.
      got = list_text(t, number(1), number(2));
      want = w[3];
    } else {
      // A missing list counts as -1, which then appears as the value found.
      got = std::to_string(list_count(t, number(1)));
      want = std::to_string(number(2));
    }
    // Texts must be equal to the byte. Numbers were converted and written out again, so "03" in
    // the script equals 3.
    if (got != want) return fail(command, "wanted \"" + want + "\", found \"" + got + "\"");
    return true;
  }
  if (!ok) return fail(command, "refused (no such control or item, or it is hidden or disabled)");
  return true;
}

// Returns null with error_r set when the file cannot be opened or any line is wrong. The path also
// serves as the origin, so it begins the messages of both parsing and running. An empty file gives
// a runner that is finished from the start.
std::unique_ptr<ScriptRunner> load_script_file(const std::string& path, std::string& error_r) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error_r = path + ": cannot read the script";
    return nullptr;
  }
  std::ostringstream text;
  text << file.rdbuf();
  std::vector<ScriptCommand> commands;
  if (parse_script(text.str(), path, commands, error_r) != 0) return nullptr;
  return std::make_unique<ScriptRunner>(std::move(commands), path);
}

}  // namespace platform::win
