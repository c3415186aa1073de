#include <cctype>
#include <charconv>
#include <map>
#include <set>

#include "platform/text/ascii_case.h"
#include "platform/win/detail/line_tokens.h"
#include "platform/win/dialog_template.h"

namespace platform::win {

namespace {

using Token = detail::LineToken;

// Accepts a token only if the whole of it is a decimal number: "12x" stops at the x and fails, and
// a number too large for int fails as well. A quoted "12" is text, not a number.
bool to_int(const Token& token, int& value_r) {
  if (token.quoted || token.text.empty()) return false;
  const char* first = token.text.data();
  const char* last = first + token.text.size();
  auto [ptr, ec] = std::from_chars(first, last, value_r);
  return ec == std::errc() && ptr == last;
}

using platform::text::ascii_lower;

// Names are unquoted and made of alphanumeric characters, underscore, hyphen and dot. The cast
// matters because isalnum is undefined for negative char values.
bool is_name(const Token& token) {
  if (token.quoted || token.text.empty()) return false;
  for (char c : token.text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

// Keys are lower case because parse_control() looks up a lowered word. The same words come back
// from control_kind_name().
const std::map<std::string, ControlKind>& control_kinds() {
  static const std::map<std::string, ControlKind> kinds = {
      {"button", ControlKind::push_button}, {"check", ControlKind::check_box},
      {"radio", ControlKind::radio_button}, {"static", ControlKind::static_text},
      {"edit", ControlKind::edit},          {"list", ControlKind::list_box},
      {"group", ControlKind::group_box},    {"frame", ControlKind::frame},
      {"icon", ControlKind::icon},
  };
  return kinds;
}

// Flags follow the control's fixed fields, so "group" and other words may serve here and as a
// control kind without conflict.
const std::map<std::string, unsigned>& style_flags() {
  static const std::map<std::string, unsigned> flags = {
      {"default", style::default_button},
      {"sorted", style::sorted},
      {"multicolumn", style::multi_column},
      {"password", style::password},
      {"readonly", style::read_only},
      {"threestate", style::three_state},
      {"group", style::group},
      {"nosel", style::no_select},
      {"hidden", style::hidden},
      {"disabled", style::disabled},
      {"hscroll", style::hscroll},
      {"multiline", style::multi_line},
      {"center", style::center},
      {"right", style::right},
      {"notab", style::no_tab_stop},
  };
  return flags;
}

class Parser {
 public:
  Parser(std::string_view text, std::string_view origin) : text_(text), origin_(origin) {}

  int run(TemplateSet& set_r, std::string& error_r) {
    TemplateSet set;
    while (next_line()) {
      if (tokenize_failed_) return fail(what_, error_r);
      if (tokens_.empty()) continue;
      const std::string word = ascii_lower(tokens_[0].text);
      if (tokens_[0].quoted) return fail("expected dialog, menu or icon", error_r);
      bool ok = false;
      if (word == "dialog") {
        ok = parse_dialog(set);
      } else if (word == "menu") {
        ok = parse_menu(set);
      } else if (word == "icon") {
        ok = parse_icon(set);
      } else {
        what_ = "expected dialog, menu or icon, not '" + tokens_[0].text + "'";
      }
      if (!ok) return fail(what_, error_r);
    }
    set_r.dialogs.insert(set_r.dialogs.end(), set.dialogs.begin(), set.dialogs.end());
    set_r.menus.insert(set_r.menus.end(), set.menus.begin(), set.menus.end());
    set_r.icons.insert(set_r.icons.end(), set.icons.begin(), set.icons.end());
    return 0;
  }

 private:
  // Moves to the next line and splits it into tokens_; false means the text is used up. A line
  // that cannot be split still returns true but leaves tokens_ empty, so callers must check
  // tokenize_failed_ before they take an empty list for a blank line.
  bool next_line() {
    if (position_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', position_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(position_, end - position_);
    // Steps over the line feed. After a last line without one, the position lies one past the end,
    // which the test at the top also treats as finished.
    position_ = end + 1;
    ++line_;
    std::string error;
    if (!detail::split_line_tokens(line, tokens_, error)) {
      what_ = error;
      tokenize_failed_ = true;
      tokens_.clear();
    }
    return true;
  }

  // Builds a message such as "origin:12: reason" from the current line_, so a caller that wants
  // another line reported must set line_ first.
  int fail(const std::string& what, std::string& error_r) {
    error_r = std::string(origin_) + ":" + std::to_string(line_) + ": " + what;
    return -1;
  }

  bool check_tokenized() {
    if (tokenize_failed_) return false;
    return true;
  }

  bool unique_name(std::set<std::string>& names, const std::string& kind, const std::string& name) {
    if (!names.insert(ascii_lower(name)).second) {
      what_ = kind + " " + name + " defined twice";
      return false;
    }
    return true;
  }

  bool parse_dialog(TemplateSet& set) {
    // dialog NAME WIDTH HEIGHT ["Caption"]
    DialogTemplate d;
    if (tokens_.size() < 4 || tokens_.size() > 5 || !is_name(tokens_[1]) ||
        !to_int(tokens_[2], d.width) || !to_int(tokens_[3], d.height) ||
        (tokens_.size() == 5 && !tokens_[4].quoted)) {
      what_ = "expected: dialog NAME WIDTH HEIGHT \"Caption\"";
      return false;
    }
    if (d.width < 1 || d.height < 1 || d.width > 500 || d.height > 200) {
      what_ = "dialog size out of range";
      return false;
    }
    d.name = tokens_[1].text;
    if (tokens_.size() == 5) d.caption = tokens_[4].text;
    if (!unique_name(dialog_names_, "dialog", d.name)) return false;
    std::set<int> ids;
    const int start = line_;
    for (;;) {
      if (!next_line()) {
        line_ = start;
        what_ = "dialog " + d.name + " has no end";
        return false;
      }
      if (!check_tokenized()) return false;
      if (tokens_.empty()) continue;
      if (tokens_[0].quoted) {
        what_ = "expected a control kind";
        return false;
      }
      std::string word = ascii_lower(tokens_[0].text);
      if (word == "end") {
        if (tokens_.size() != 1) {
          what_ = "unexpected words after end";
          return false;
        }
        break;
      }
      // "icon NAME" names the dialog's icon; "icon ID X Y W H" is an icon control.
      if (word == "class" || (word == "icon" && tokens_.size() <= 2) || word == "menu") {
        if (tokens_.size() != 2 || !is_name(tokens_[1])) {
          what_ = "expected: " + word + " NAME";
          return false;
        }
        (word == "class" ? d.class_name : word == "icon" ? d.icon : d.menu) = tokens_[1].text;
        continue;
      }
      if (word == "font") {
        int size = 0;
        if (tokens_.size() != 3 || !tokens_[1].quoted || !to_int(tokens_[2], size)) {
          what_ = "expected: font \"Face\" SIZE";
          return false;
        }
        d.font = tokens_[1].text + " " + tokens_[2].text;
        continue;
      }
      if (word == "caption") {
        if (tokens_.size() != 2 || !tokens_[1].quoted) {
          what_ = "expected: caption \"text\"";
          return false;
        }
        d.caption = tokens_[1].text;
        continue;
      }
      ControlTemplate c;
      if (!parse_control(word, c)) return false;
      if (c.id != -1 && !ids.insert(c.id).second) {
        what_ = "control id " + std::to_string(c.id) + " used twice in " + d.name;
        return false;
      }
      if (c.x < 0 || c.y < 0 || c.x + c.width > d.width || c.y + c.height > d.height) {
        what_ = "control " + std::to_string(c.id) + " lies outside the dialog (" +
                std::to_string(d.width) + "x" + std::to_string(d.height) + ")";
        return false;
      }
      d.controls.push_back(std::move(c));
    }
    set.dialogs.push_back(std::move(d));
    return true;
  }

  bool parse_control(const std::string& word, ControlTemplate& c) {
    // KIND ID X Y W H ["text"] [flags]
    auto kind = control_kinds().find(word);
    if (kind == control_kinds().end()) {
      what_ = "unknown control kind '" + tokens_[0].text + "'";
      return false;
    }
    c.kind = kind->second;
    if (tokens_.size() < 6 || !to_int(tokens_[1], c.id) || !to_int(tokens_[2], c.x) ||
        !to_int(tokens_[3], c.y) || !to_int(tokens_[4], c.width) || !to_int(tokens_[5], c.height)) {
      what_ = "expected: " + word + " ID X Y WIDTH HEIGHT [\"text\"] [flags]";
      return false;
    }
    if (c.width < 1 || c.height < 1) {
      what_ = "control " + std::to_string(c.id) + " has no size";
      return false;
    }
    std::size_t i = 6;
    if (i < tokens_.size() && tokens_[i].quoted) c.text = tokens_[i++].text;
    for (; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.quoted) {
        what_ = "a control has one text";
        return false;
      }
      std::string flag = ascii_lower(t.text);
      if (flag.rfind("limit=", 0) == 0) {
        Token number{flag.substr(6), false};
        if (!to_int(number, c.limit) || c.limit < 0) {
          what_ = "bad limit '" + t.text + "'";
          return false;
        }
        continue;
      }
      auto f = style_flags().find(flag);
      if (f == style_flags().end()) {
        what_ = "unknown flag '" + t.text + "'";
        return false;
      }
      c.style |= f->second;
    }
    return true;
  }

  bool parse_menu_items(std::vector<MenuItem>& items, const std::string& owner) {
    const int start = line_;
    for (;;) {
      if (!next_line()) {
        line_ = start;
        what_ = owner + " has no end";
        return false;
      }
      if (!check_tokenized()) return false;
      if (tokens_.empty()) continue;
      std::string word = ascii_lower(tokens_[0].text);
      if (tokens_[0].quoted) word.clear();
      if (word == "end" && tokens_.size() == 1) return true;
      MenuItem item;
      if (word == "separator" && tokens_.size() == 1) {
        item.separator = true;
      } else if (word == "item") {
        if (tokens_.size() < 3 || !to_int(tokens_[1], item.id) || !tokens_[2].quoted) {
          what_ = "expected: item ID \"text\" [grayed] [checked]";
          return false;
        }
        item.text = tokens_[2].text;
        for (std::size_t i = 3; i < tokens_.size(); ++i) {
          std::string flag = ascii_lower(tokens_[i].text);
          if (flag == "grayed" && !tokens_[i].quoted) {
            item.grayed = true;
          } else if (flag == "checked" && !tokens_[i].quoted) {
            item.checked = true;
          } else {
            what_ = "unknown menu flag '" + tokens_[i].text + "'";
            return false;
          }
        }
      } else if (word == "popup") {
        if (tokens_.size() != 2 || !tokens_[1].quoted) {
          what_ = "expected: popup \"text\"";
          return false;
        }
        item.text = tokens_[1].text;
        if (!parse_menu_items(item.items, "popup " + item.text)) return false;
      } else {
        what_ = "expected item, separator, popup or end";
        return false;
      }
      items.push_back(std::move(item));
    }
  }

  bool parse_menu(TemplateSet& set) {
    if (tokens_.size() != 2 || !is_name(tokens_[1])) {
      what_ = "expected: menu NAME";
      return false;
    }
    Menu menu;
    menu.name = tokens_[1].text;
    if (!unique_name(menu_names_, "menu", menu.name)) return false;
    if (!parse_menu_items(menu.items, "menu " + menu.name)) return false;
    set.menus.push_back(std::move(menu));
    return true;
  }

  bool parse_icon(TemplateSet& set) {
    if (tokens_.size() < 2 || tokens_.size() > 3 || !is_name(tokens_[1]) ||
        (tokens_.size() == 3 && !tokens_[2].quoted)) {
      what_ = "expected: icon NAME [\"label\"]";
      return false;
    }
    IconTemplate icon;
    icon.name = tokens_[1].text;
    if (tokens_.size() == 3) icon.label = tokens_[2].text;
    if (!unique_name(icon_names_, "icon", icon.name)) return false;
    const int start = line_;
    for (;;) {
      if (!next_line()) {
        line_ = start;
        what_ = "icon " + icon.name + " has no end";
        return false;
      }
      if (!check_tokenized()) return false;
      if (tokens_.empty()) continue;
      if (!tokens_[0].quoted && ascii_lower(tokens_[0].text) == "end" && tokens_.size() == 1) break;
      if (tokens_.size() != 1 || !tokens_[0].quoted) {
        what_ = "expected a quoted row of the icon, or end";
        return false;
      }
      icon.art.push_back(tokens_[0].text);
    }
    set.icons.push_back(std::move(icon));
    return true;
  }

  // Both views refer to the caller's characters, which must outlive the parser.
  std::string_view text_;
  std::string_view origin_;
  std::size_t position_ = 0;
  // Counts from 1 once the first line is read.
  int line_ = 0;
  // Replaced at each next_line(), so a block parser copies what it needs from its opening line
  // before reading on.
  std::vector<Token> tokens_;
  bool tokenize_failed_ = false;
  std::string what_;
  // One set for each kind, so a dialog and a menu may share a name.
  std::set<std::string> dialog_names_, menu_names_, icon_names_;
};

}  // namespace

// Returns 0 on success and -1 on failure; error_r is written only on failure.
int parse_templates(std::string_view text, std::string_view origin, TemplateSet& set_r,
                    std::string& error_r) {
  // Editors on other systems may start the file with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Parser parser(text, origin);
  return parser.run(set_r, error_r);
}

}  // namespace platform::win
