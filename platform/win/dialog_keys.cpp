// The keyboard of dialogs: Tab and Shift-Tab move the focus, Enter presses the focused or the
// default button, Esc is Cancel, Alt and a letter choose the control of that '&' mnemonic, and
// the focused control gets its own keys (arrows in a list, Space on a button, editing keys in an
// edit).

#include <algorithm>
#include <cctype>

#include "platform/text/control_keys.h"
#include "platform/text/utf8.h"
#include "platform/win/detail/model.h"
#include "platform/win/dialog.h"
#include "platform/win/message_loop.h"
#include "platform/win/user_input.h"
#include "platform/win/window.h"

namespace platform::win {

using detail::live;

namespace detail {

void notify_parent(const Window& control, int notification) {
  PostMessage(control.owner, WM_COMMAND, make_wparam(control.id, notification),
              static_cast<LPARAM>(control.hwnd));
}

bool takes_focus(const Window& c) {
  if (!c.visible || !c.enabled || (c.control_style & style::no_tab_stop)) return false;
  switch (c.control) {
    case ControlKind::static_text:
    case ControlKind::group_box:
    case ControlKind::frame:
    case ControlKind::icon:
      return false;
    default:
      return true;
  }
}

// A list that keeps no selection only shows messages: it is reached by Tab but does not take
// the focus when the dialog opens.
HWND first_focusable(const Window& dialog) {
  HWND fallback = 0;
  for (HWND h : dialog.children) {
    Window* c = live(h);
    if (!c || !takes_focus(*c)) continue;
    if (c->control == ControlKind::list_box && (c->control_style & style::no_select)) {
      if (!fallback) fallback = h;
      continue;
    }
    return h;
  }
  return fallback;
}

namespace {

void move_focus(Window& dialog, bool backwards) {
  const auto& kids = dialog.children;
  if (kids.empty()) return;
  int n = static_cast<int>(kids.size());
  auto at = std::find(kids.begin(), kids.end(), dialog.focus);
  int start = at == kids.end() ? (backwards ? 0 : n - 1) : static_cast<int>(at - kids.begin());
  for (int step = 1; step <= n; ++step) {
    int i = ((start + (backwards ? -step : step)) % n + n) % n;
    Window* c = live(kids[i]);
    if (c && takes_focus(*c)) {
      SetFocus(kids[i]);
      return;
    }
  }
}

HWND default_button(const Window& dialog) {
  for (HWND h : dialog.children) {
    Window* c = live(h);
    if (c && c->control == ControlKind::push_button && (c->control_style & style::default_button) &&
        c->visible && c->enabled) {
      return h;
    }
  }
  return 0;
}

char mnemonic_of(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
  }
  return 0;
}

bool choose_mnemonic(Window& dialog, char letter) {
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  const auto kids = dialog.children;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Window* c = live(kids[i]);
    if (!c || !c->visible || mnemonic_of(c->caption) != letter) continue;
    switch (c->control) {
      case ControlKind::push_button:
      case ControlKind::check_box:
      case ControlKind::radio_button:
        if (!c->enabled) return false;
        SetFocus(kids[i]);
        return click_control(dialog.hwnd, c->id);
      default:
        // A label: the focus goes to the next control that takes it.
        for (std::size_t j = i + 1; j < kids.size(); ++j) {
          Window* next = live(kids[j]);
          if (next && takes_focus(*next)) {
            SetFocus(kids[j]);
            return true;
          }
        }
        return false;
    }
  }
  return false;
}

bool list_key(Window& list, int key) {
  int count = static_cast<int>(list.lines.size());
  if (count == 0) return key == VK_UP || key == VK_DOWN;
  int page = std::max(1, list.height - 1);
  int sel = list.selection;
  int next = sel;
  switch (key) {
    case VK_UP:
      next = sel < 0 ? 0 : sel - 1;
      break;
    case VK_DOWN:
      next = sel < 0 ? 0 : sel + 1;
      break;
    case VK_PRIOR:
      next = sel - page;
      break;
    case VK_NEXT:
      next = sel + page;
      break;
    case VK_HOME:
      next = 0;
      break;
    case VK_END:
      next = count - 1;
      break;
    default:
      return false;
  }
  next = std::clamp(next, 0, count - 1);
  if (list.control_style & style::no_select) {
    list.top_line = std::clamp(next, 0, count - 1);
    notify_control(list);
    return true;
  }
  if (next != sel) {
    list.selection = next;
    scroll_into_view(list);
    notify_control(list);
    notify_parent(list, LBN_SELCHANGE);
  }
  return true;
}

// The caret stays on character boundaries of the UTF-8 text: these step over one character.
bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int previous_character(const std::string& text, int at) {
  if (at <= 0) return 0;
  --at;
  while (at > 0 && continuation_byte(text[static_cast<std::size_t>(at)])) --at;
  return at;
}

int next_character(const std::string& text, int at) {
  int size = static_cast<int>(text.size());
  if (at >= size) return size;
  ++at;
  while (at < size && continuation_byte(text[static_cast<std::size_t>(at)])) ++at;
  return at;
}

bool edit_key(Window& edit, int key) {
  int size = static_cast<int>(edit.caption.size());
  edit.caret = std::clamp(edit.caret, 0, size);
  bool changed = false;
  switch (key) {
    case VK_LEFT:
      edit.caret = previous_character(edit.caption, edit.caret);
      break;
    case VK_RIGHT:
      edit.caret = next_character(edit.caption, edit.caret);
      break;
    case VK_HOME:
      edit.caret = 0;
      break;
    case VK_END:
      edit.caret = size;
      break;
    case VK_BACK:
      if (edit.control_style & style::read_only) return true;
      if (edit.caret > 0) {
        int from = previous_character(edit.caption, edit.caret);
        edit.caption.erase(static_cast<std::size_t>(from),
                           static_cast<std::size_t>(edit.caret - from));
        edit.caret = from;
        changed = true;
      }
      break;
    case VK_DELETE:
      if (edit.control_style & style::read_only) return true;
      if (edit.caret < size) {
        int to = next_character(edit.caption, edit.caret);
        edit.caption.erase(static_cast<std::size_t>(edit.caret),
                           static_cast<std::size_t>(to - edit.caret));
        changed = true;
      }
      break;
    default:
      return false;
  }
  notify_control(edit);
  if (changed) notify_parent(edit, EN_CHANGE);
  return true;
}

}  // namespace

bool handle_dialog_key(HWND dialog, const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  Window* d = live(dialog);
  if (!d || !d->enabled) return false;
  int key = static_cast<int>(msg.wparam);
  unsigned modifiers = static_cast<unsigned>(msg.lparam & 0xFF);
  char ch = static_cast<char>((static_cast<std::uintptr_t>(msg.lparam) >> 8) & 0xFF);
  Window* focus = live(d->focus);
  if (focus && focus->owner != dialog) focus = nullptr;

  if (modifiers & KEY_ALT) {
    // The letter comes as the character, or only as the key (upper-case letter or digit).
    char letter = ch != 0 ? ch : (std::isalnum(key) ? static_cast<char>(key) : 0);
    return letter != 0 && choose_mnemonic(*d, letter);
  }
  switch (key) {
    case VK_TAB:
      move_focus(*d, modifiers & KEY_SHIFT);
      return true;
    case VK_ESCAPE:
      PostMessage(dialog, WM_COMMAND, make_wparam(IDCANCEL, BN_CLICKED),
                  static_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return true;
    case VK_RETURN: {
      if (focus && focus->control == ControlKind::push_button) {
        press_control(dialog, focus->id, false);
        return true;
      }
      if (focus && focus->control == ControlKind::list_box && focus->selection >= 0) {
        notify_parent(*focus, LBN_DBLCLK);
        return true;
      }
      if (HWND button = default_button(*d)) {
        press_control(dialog, GetDlgCtrlID(button), false);
        return true;
      }
      PostMessage(dialog, WM_COMMAND, make_wparam(IDOK, BN_CLICKED), 0);
      return true;
    }
    default:
      break;
  }
  if (!focus || !focus->enabled) return false;
  switch (focus->control) {
    case ControlKind::list_box:
      return list_key(*focus, key);
    case ControlKind::edit:
      return edit_key(*focus, key);
    case ControlKind::push_button:
    case ControlKind::check_box:
    case ControlKind::radio_button:
      if (key == VK_SPACE) {
        press_control(dialog, focus->id, false);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// A character typed in a list goes to its owner, which may take it as a command of its own.
// Keys the dialog uses itself (Enter, Tab, Esc, Backspace) and Alt letters (mnemonics) do not.
void list_char(const Window& list, int ch, unsigned modifiers) {
  if (!list.enabled || (modifiers & KEY_ALT)) return;
  if (ch == '\r' || ch == '\n' || ch == '\t' || ch == '\b' || ch == text::escape_key || ch == 0)
    return;
  PostMessage(list.owner, WM_CHARTOITEM, make_wparam(ch, list.id), static_cast<LPARAM>(list.hwnd));
}

LRESULT control_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* c = live(control);
  if (!c || message != WM_CHAR) return 0;
  if (c->control == ControlKind::list_box) {
    list_char(*c, static_cast<int>(wparam & 0xFF), static_cast<unsigned>(lparam & 0xFF));
    return 0;
  }
  if (c->control != ControlKind::edit || !c->enabled || (c->control_style & style::read_only)) {
    return 0;
  }
  // Typed UTF-8 arrives a byte at a time; the limit counts characters, so the bytes after a
  // character's first one always go in (unless the first was refused).
  int ch = static_cast<int>(wparam & 0xFF);
  if (ch < 32 || ch == 127) return 0;
  c->caret = std::clamp(c->caret, 0, static_cast<int>(c->caption.size()));
  bool rest_of_character = continuation_byte(static_cast<char>(ch));
  if (rest_of_character &&
      (c->caret == 0 || static_cast<unsigned char>(c->caption[c->caret - 1]) < 0x80))
    return 0;  // its first byte was refused
  if (!rest_of_character && c->limit > 0 &&
      static_cast<int>(text::count_characters(c->caption)) >= c->limit)
    return 0;
  c->caption.insert(c->caption.begin() + c->caret, static_cast<char>(ch));
  ++c->caret;
  notify_control(*c);
  notify_parent(*c, EN_CHANGE);
  return 0;
}

}  // namespace detail

bool IsDialogMessage(HWND dialog, const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)) return false;
  if (detail::dialog_of(msg->hwnd) != dialog || dialog == 0) return false;
  return detail::handle_dialog_key(dialog, *msg);
}

}  // namespace platform::win
