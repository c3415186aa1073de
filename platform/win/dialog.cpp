/*
 * Creates dialogs from templates, runs the modal ones and gives access to their controls by id.
 * DialogBox copies the template, and dialog_box_from disables the owner, creates the dialog, loops
 * in run_modal and then restores the owner; CreateDialog stops after the creation. EndDialog only
 * marks a modal dialog as ended, and run_modal sees that mark on its next round. Handlers run in
 * between may destroy windows, so records are looked up again through live() after such calls.
 */
#include "platform/win/dialog.h"

#include <algorithm>

#include "platform/win/detail/model.h"
#include "platform/win/dialog_template.h"
#include "platform/win/message_loop.h"
#include "platform/win/window.h"

namespace platform::win {

using detail::live;

namespace detail {

// The window a dialog belongs to: a control's dialog stands for the control; 0 for a dead one.
HWND top_level_of(HWND owner) {
  Window* o = live(owner);
  if (!o) return 0;
  return o->kind == WindowKind::control ? o->owner : owner;
}

// Registers the dialog record first, since its controls need the handle as owner, then the
// controls in template order. Returns 0 when the dialog was destroyed while it was being set up.
HWND create_dialog_from(const DialogTemplate& tmpl, HWND owner, DialogProc proc, LPARAM param,
                        bool modal) {
  owner = top_level_of(owner);
  auto d = std::make_unique<Window>();
  d->kind = WindowKind::dialog;
  d->owner = owner;
  d->template_name = tmpl.name;
  d->class_name = tmpl.class_name;
  d->caption = tmpl.caption;
  d->width = tmpl.width;
  d->height = tmpl.height;
  d->icon = tmpl.icon;
  d->modal = modal;
  d->dialog_proc = std::move(proc);
  d->system_menu.items = standard_system_menu();
  if (!tmpl.menu.empty()) {
    if (const Menu* menu = find_menu_template(tmpl.menu)) d->menu = *menu;
  }
  size_grid(*d);
  // Copy the controls first: the template may be replaced while the dialog initialises.
  std::vector<ControlTemplate> controls = tmpl.controls;
  HWND dialog = new_window(std::move(d));
  for (const ControlTemplate& ct : controls) {
    auto c = std::make_unique<Window>();
    c->kind = WindowKind::control;
    c->owner = dialog;
    c->id = ct.id;
    c->control = ct.kind;
    c->control_style = ct.style;
    c->caption = ct.text;
    c->caret = static_cast<int>(ct.text.size());
    c->x = ct.x;
    c->y = ct.y;
    c->width = ct.width;
    c->height = ct.height;
    c->visible = !(ct.style & style::hidden);
    c->enabled = !(ct.style & style::disabled);
    c->limit = ct.limit;
    HWND control = new_window(std::move(c));
    if (Window* dw = live(dialog)) dw->children.push_back(control);
  }
  backend().window_created(dialog);
  Window* dw = live(dialog);
  HWND focus = dw ? first_focusable(*dw) : 0;
  // Set before WM_INITDIALOG, so that a handler that moves the focus has the last word.
  if (dw) dw->focus = focus;
  deliver(dialog, WM_INITDIALOG, static_cast<WPARAM>(focus), param);
  dw = live(dialog);
  if (!dw) return 0;
  // Shown and activated: the focus goes to the control chosen above or by WM_INITDIALOG.
  if (!dw->ended || !modal) ShowWindow(dialog, SW_SHOW);
  if (live(dialog) && model().dialog_initialised) {
    // Called through a copy, so the observer may replace or clear the hook while it runs.
    auto observer = model().dialog_initialised;
    observer(dialog);
  }
  return live(dialog) ? dialog : 0;
}

// Gives -1 when the dialog is destroyed or GetMessage returns false, otherwise the value left by
// EndDialog. The ended mark is tested before waiting, so a dialog ended during WM_INITDIALOG
// returns without waiting for a message.
int run_modal(HWND dialog) {
  MSG msg;
  for (;;) {
    Window* d = live(dialog);
    if (!d) return -1;
    if (d->ended) break;
    if (!GetMessage(&msg)) return -1;
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return live(dialog)->end_result;
}

LRESULT dialog_window_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* d = live(dialog);
  if (!d) return 0;
  if (d->dialog_proc) {
    DialogProc proc = d->dialog_proc;
    // True from the program's procedure skips the defaults below. It may also have destroyed the
    // dialog, hence the second lookup.
    if (proc(dialog, message, wparam, lparam)) return 1;
    d = live(dialog);
    if (!d) return 0;
  }
  switch (message) {
    case WM_CLOSE:
      // Sent as a command, so the program's procedure sees IDCANCEL before the default ends a
      // modal dialog.
      SendMessage(dialog, WM_COMMAND, make_wparam(IDCANCEL, BN_CLICKED), 0);
      return 0;
    case WM_COMMAND: {
      int id = command_id(wparam);
      // IDOK only from a real OK button: Enter in a dialog without one (a login box) must not
      // end it behind the program's back. IDCANCEL also comes from the close box.
      bool ends = id == IDCANCEL || (id == IDOK && GetDlgItem(dialog, IDOK) != 0);
      if (d->modal && command_notification(wparam) == BN_CLICKED && ends) EndDialog(dialog, id);
      return 0;
    }
    case WM_SYSCOMMAND:
    case WM_PAINT:
      return DefWindowProc(dialog, message, wparam, lparam);
    default:
      return 0;
  }
}

}  // namespace detail

int detail::dialog_box_from(const DialogTemplate& tmpl, HWND owner, DialogProc proc,
                            LPARAM init_param) {
  if (is_quitting()) return -1;
  owner = top_level_of(owner);
  // An owner that was already disabled, for instance by another dialog, is neither disabled nor
  // enabled here, so nested dialogs leave the outer state alone.
  bool owner_was_enabled = owner && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, false);
  HWND dialog = detail::create_dialog_from(tmpl, owner, std::move(proc), init_param, true);
  int result = dialog ? detail::run_modal(dialog) : -1;
  // Done before the dialog is destroyed, so that the owner can take the keyboard when the active
  // window goes away.
  if (owner_was_enabled) EnableWindow(owner, true);
  if (dialog) DestroyWindow(dialog);
  if (owner && live(owner)) SetActiveWindow(owner);
  return result;
}

int DialogBox(std::string_view template_name, HWND owner, DialogProc proc, LPARAM init_param) {
  const DialogTemplate* tmpl = find_dialog_template(template_name);
  if (!tmpl) return -1;
  // A copy: the registry may be changed by the dialog's own handlers.
  DialogTemplate copy = *tmpl;
  return detail::dialog_box_from(copy, owner, std::move(proc), init_param);
}

HWND CreateDialog(std::string_view template_name, HWND owner, DialogProc proc, LPARAM init_param) {
  const DialogTemplate* tmpl = find_dialog_template(template_name);
  if (!tmpl) return 0;
  // The registry's own template will do: everything needed from it is copied before a handler can
  // run.
  return detail::create_dialog_from(*tmpl, owner, std::move(proc), init_param, false);
}

// Destroys nothing: dialog_box_from does that for a modal dialog, and the creator of a modeless
// one has to call DestroyWindow.
bool EndDialog(HWND dialog, int result) {
  Window* d = live(dialog);
  if (!d || d->kind != WindowKind::dialog) return false;
  d->ended = true;
  d->end_result = result;
  if (!d->modal) ShowWindow(dialog, SW_HIDE);
  // Wakes the dialog's loop, which may be waiting (EndDialog from a timer or the idle hook).
  if (d->modal) PostMessage(dialog, WM_NULL);
  return true;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* c = detail::dialog_control(dialog, id);
  return c ? c->hwnd : 0;
}

int GetDlgCtrlID(HWND control) {
  Window* c = live(control);
  return c && c->kind == WindowKind::control ? c->id : 0;
}

namespace {

Window* control(HWND dialog, int id) { return live(GetDlgItem(dialog, id)); }

Window* control_of(HWND dialog, int id, ControlKind kind) {
  Window* c = control(dialog, id);
  return c && c->control == kind ? c : nullptr;
}

bool is_button_like(const Window& c) {
  return c.control == ControlKind::check_box || c.control == ControlKind::radio_button ||
         c.control == ControlKind::push_button;
}

}  // namespace

bool SetDlgItemText(HWND dialog, int id, std::string_view text) {
  HWND h = GetDlgItem(dialog, id);
  return h && SetWindowText(h, text);
}

std::string GetDlgItemText(HWND dialog, int id, std::size_t max_length) {
  Window* c = control(dialog, id);
  if (!c) return std::string();
  // max_length is applied to bytes. With the three bytes of "aé" and a limit of 2, the cut would
  // fall before the second byte of é, so n steps back to 1 and the result is "a".
  std::size_t n = std::min(max_length, c->caption.size());
  // Never half a UTF-8 character.
  while (n > 0 && n < c->caption.size() &&
         (static_cast<unsigned char>(c->caption[n]) & 0xC0) == 0x80)
    --n;
  return c->caption.substr(0, n);
}

bool SetDlgItemInt(HWND dialog, int id, int value) {
  return SetDlgItemText(dialog, id, std::to_string(value));
}

bool CheckDlgButton(HWND dialog, int id, int state) {
  Window* c = control(dialog, id);
  if (!c || !is_button_like(*c) || state < 0 || state > 2) return false;
  // Only a three-state check box can be grey; for other buttons 2 is taken as 1.
  if (state == 2 &&
      !(c->control == ControlKind::check_box && (c->control_style & style::three_state))) {
    state = 1;
  }
  c->check = state;
  detail::notify_control(*c);
  return true;
}

int IsDlgButtonChecked(HWND dialog, int id) {
  Window* c = control(dialog, id);
  return c && is_button_like(*c) ? c->check : 0;
}

// Changes only radio buttons with ids from first_id to last_id, and notifies for those whose state
// differs. An id outside the range clears the whole group and gives false.
bool CheckRadioButton(HWND dialog, int first_id, int last_id, int id) {
  Window* d = live(dialog);
  if (!d) return false;
  bool found = false;
  for (HWND h : d->children) {
    Window* c = live(h);
    if (!c || c->control != ControlKind::radio_button || c->id < first_id || c->id > last_id) {
      continue;
    }
    int state = c->id == id ? 1 : 0;
    found = found || state;
    if (c->check != state) {
      c->check = state;
      detail::notify_control(*c);
    }
  }
  return found;
}

bool edit_limit_text(HWND dialog, int id, int limit) {
  Window* c = control_of(dialog, id, ControlKind::edit);
  if (!c) return false;
  // A negative limit becomes 0, no limit. Text already longer is not cut.
  c->limit = std::max(0, limit);
  return true;
}

}  // namespace platform::win
