/*
 * Turns what a user does into changed control records and messages for the program. Clicking,
 * selecting and editing find the control through usable_control, which gives null for one that
 * refuses input, then change its record and notify its parent. Keys, menu choices and closing are
 * only posted, so true means queued, not handled. After a focus change a Window pointer is looked
 * up again by handle, because the window may be gone by then.
 */
#include "platform/win/user_input.h"

#include <algorithm>
#include <cctype>

#include "platform/text/control_keys.h"
#include "platform/text/utf8.h"
#include "platform/win/detail/model.h"
#include "platform/win/dialog.h"
#include "platform/win/message_loop.h"
#include "platform/win/window.h"

namespace platform::win {

using detail::live;

namespace {

Window* usable_control(HWND dialog, int id) {
  HWND h = GetDlgItem(dialog, id);
  return detail::accepts_input(h) ? live(h) : nullptr;
}

// The other radio buttons of a radio button's group: from the control that starts the group
// (style group) up to the next one that starts another.
void clear_group_of(Window& dialog, HWND radio) {
  const auto& kids = dialog.children;
  std::size_t at = 0;
  while (at < kids.size() && kids[at] != radio) ++at;
  if (at == kids.size()) return;
  // With the group style on children 2 and 6 and the radio at 4, the walk back stops at 2; the
  // second loop then clears 2, 3 and 5 and ends at 6.
  std::size_t first = at;
  while (first > 0) {
    Window* c = live(kids[first]);
    if (c && (c->control_style & style::group)) break;
    --first;
  }
  for (std::size_t i = first; i < kids.size(); ++i) {
    Window* c = live(kids[i]);
    if (!c) continue;
    if (i > at && (c->control_style & style::group)) break;
    if (i != at && c->control == ControlKind::radio_button && c->check) {
      c->check = 0;
      detail::notify_control(*c);
    }
  }
}

}  // namespace

bool click_control(HWND dialog, int id) { return detail::press_control(dialog, id, true); }

// The state changes first, then the focus moves if asked, and BN_CLICKED goes out last, so the
// parent sees the new state. Other kinds of control are refused before the focus moves.
bool detail::press_control(HWND dialog, int id, bool take_focus) {
  Window* c = usable_control(dialog, id);
  if (!c) return false;
  switch (c->control) {
    case ControlKind::push_button:
      break;
    case ControlKind::check_box:
      // Three-state boxes go 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0; plain ones flip
      // between 0 and 1.
      c->check = (c->control_style & style::three_state) ? (c->check + 1) % 3 : !c->check;
      detail::notify_control(*c);
      break;
    case ControlKind::radio_button:
      c->check = 1;
      detail::notify_control(*c);
      clear_group_of(*live(dialog), c->hwnd);
      break;
    default:
      return false;
  }
  HWND hwnd = c->hwnd;
  if (take_focus && GetFocus() != hwnd) SetFocus(hwnd);
  if (Window* again = live(hwnd)) detail::notify_parent(*again, BN_CLICKED);
  return true;
}

bool select_list_line(HWND dialog, int id, int index) {
  Window* c = usable_control(dialog, id);
  if (!c || c->control != ControlKind::list_box) return false;
  if (index < 0 || index >= static_cast<int>(c->lines.size())) return false;
  HWND hwnd = c->hwnd;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  c = live(hwnd);
  // A no_select list has taken the focus, which counts as success; false means it vanished
  // meanwhile.
  if (!c || (c->control_style & style::no_select)) return c != nullptr;
  if (c->selection != index) {
    c->selection = index;
    detail::scroll_into_view(*c);
    detail::notify_control(*c);
    detail::notify_parent(*c, LBN_SELCHANGE);
  }
  return true;
}

bool double_click_list_line(HWND dialog, int id, int index) {
  if (!select_list_line(dialog, id, index)) return false;
  // The parent may have been notified by now, so the list is looked up again.
  Window* c = live(GetDlgItem(dialog, id));
  if (!c) return false;
  detail::notify_parent(*c, LBN_DBLCLK);
  return true;
}

bool scroll_list(HWND dialog, int id, int top_line) {
  Window* c = usable_control(dialog, id);
  if (!c || c->control != ControlKind::list_box) return false;
  // Keeps the last page full: 10 lines in a height of 4 give a largest top line of 6. A list that
  // fits stays at 0.
  int last = std::max(0, static_cast<int>(c->lines.size()) - std::max(1, c->height));
  c->top_line = std::clamp(top_line, 0, last);
  detail::notify_control(*c);
  return true;
}

bool set_edit_text(HWND dialog, int id, std::string_view text) {
  Window* c = usable_control(dialog, id);
  if (!c || c->control != ControlKind::edit || (c->control_style & style::read_only)) return false;
  // The limit counts characters, as typing does.
  if (c->limit > 0) text = text.substr(0, text::prefix_characters(text, c->limit));
  HWND hwnd = c->hwnd;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  c = live(hwnd);
  if (!c) return false;
  c->caption = std::string(text);
  // The caret is a byte offset, while the limit above counts characters.
  c->caret = static_cast<int>(c->caption.size());
  detail::notify_control(*c);
  detail::notify_parent(*c, EN_CHANGE);
  return true;
}

bool press_key(HWND hwnd, int virtual_key, int character, unsigned modifiers) {
  Window* w = live(hwnd);
  if (!w) return false;
  HWND target = hwnd;
  if (w->kind == WindowKind::dialog && w->focus && live(w->focus)) target = w->focus;
  if (!detail::accepts_input(target)) return false;
  // Modifiers fill the low byte and the character the next: KEY_CONTROL with 'a' (0x61) gives
  // 0x6102.
  LPARAM lparam = static_cast<LPARAM>((modifiers & 0xFF) | ((character & 0xFF) << 8));
  return PostMessage(target, WM_KEYDOWN, static_cast<WPARAM>(virtual_key), lparam);
}

bool focus_control(HWND dialog, int id) {
  Window* c = usable_control(dialog, id);
  if (!c || !detail::takes_focus(*c)) return false;
  SetFocus(c->hwnd);
  return true;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several key presses. The first
// refused key ends it, and those already posted stay queued.
bool type_text(HWND hwnd, std::string_view text) {
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    int key = 0;
    int character = c;
    switch (c) {
      case '\r':
      case '\n':
        key = VK_RETURN;
        character = '\r';
        break;
      case text::escape_key:
        key = VK_ESCAPE;
        break;
      case '\t':
        key = VK_TAB;
        break;
      case '\b':
        key = VK_BACK;
        break;
      case ' ':
        key = VK_SPACE;
        break;
      default:
        // Letters send the upper-case key beside the character as typed: 'a' gives key 65 and
        // character 97.
        if (std::isalnum(c)) key = std::toupper(c);
        break;
    }
    if (!press_key(hwnd, key, character, 0)) return false;
  }
  return true;
}

bool choose_menu_item(HWND hwnd, int id) {
  Window* w = live(hwnd);
  if (!w || !detail::accepts_input(hwnd) || !detail::menu_has_item(w->menu, id)) return false;
  return PostMessage(hwnd, WM_COMMAND, make_wparam(id, 0), 0);
}

bool choose_system_menu_item(HWND hwnd, int id) {
  Window* w = live(hwnd);
  if (!w || !detail::accepts_input(hwnd) || !detail::menu_has_item(w->system_menu, id)) {
    return false;
  }
  return PostMessage(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
}

bool close_window(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w || w->kind == WindowKind::control || !detail::accepts_input(hwnd)) return false;
  return PostMessage(hwnd, WM_CLOSE);
}

bool activate_window(HWND hwnd) {
  Window* w = live(hwnd);
  if (!w || w->kind == WindowKind::control || !w->visible) return false;
  SetActiveWindow(hwnd);
  // The window is looked up afresh after activation, and its remembered focus is restored only if
  // that control still exists.
  if (Window* again = live(hwnd)) {
    if (again->focus && live(again->focus)) SetFocus(again->focus);
  }
  return true;
}

}  // namespace platform::win
