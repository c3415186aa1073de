/*
 * Runs the parts window: fills its lists from the finished walk, shows the details of the selected
 * part and passes button presses to the player. create() makes the dialog, and its messages come
 * to on_message, where WM_INITDIALOG stores the window and calls init(). init() adds one row per
 * part in the order of walker_.parts, so a row number is also the index of its part; the two must
 * stay in step. The player is made at the end of init() and dropped on WM_DESTROY, which also
 * posts the quit message.
 */
#include "mime/viewer/display_box.h"

#include <cstdio>

#include "mime/mailcap_editor.h"
#include "mime/part_label.h"
#include "platform/text/utf8.h"
#include "platform/win/win.h"

namespace mime::viewer {

namespace win = platform::win;

namespace {

// Control ids; they have to match those in the MMDISPLAYBOX dialog resource.
constexpr int kInfoList = 406, kPartsList = 404, kCommand = 414, kMixed = 407, kParallel = 409,
              kAlternate = 415, kFileExt = 411, kOutFilter = 413, kFileAs = 410, kDoOne = 412,
              kDoAll = 408, kDone = 100;
// The width of the parts list in MMDISPLAYBOX.
constexpr int kPartsListWidth = 74;
// Ids of items added to the system menu, which arrive as WM_SYSCOMMAND and not as WM_COMMAND.
constexpr int kAbout = 101, kEditMailcap = 416, kMinimise = 115;

}  // namespace

win::HWND DisplayBox::create() {
  // The handler captures this, so the DisplayBox has to outlive its window.
  box_ = win::CreateDialog("MMDISPLAYBOX", 0,
                           [this](win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM l) {
                             return on_message(d, m, w, l);
                           });
  if (box_) win::ShowWindow(box_, win::SW_SHOW);
  return box_;
}

int DisplayBox::selected() const { return win::list_selection(box_, kPartsList); }

void DisplayBox::init() {
  win::HMENU menu = win::GetSystemMenu(box_, false);
  win::InsertMenu(menu, 0, win::MF_BYPOSITION | win::MF_STRING, win::SC_RESTORE, "&Restore");
  win::InsertMenu(menu, 1, win::MF_BYPOSITION | win::MF_SEPARATOR, 0, "");
  win::InsertMenu(menu, 2, win::MF_BYPOSITION | win::MF_STRING, kAbout, "&About");
  win::InsertMenu(menu, 3, win::MF_BYPOSITION | win::MF_STRING, kEditMailcap, "&Edit Mailcap");
  win::InsertMenu(menu, 4, win::MF_BYPOSITION | win::MF_SEPARATOR, 0, "");
  // Five items now stand at positions 0 to 4 and the menu's own follow from 5, so position 7 puts
  // this one behind two of them.
  win::InsertMenu(menu, 7, win::MF_BYPOSITION | win::MF_STRING, kMinimise, "Mi&nimise");

  std::vector<BodyPart>& parts = walker_.parts;
  if (!walker_.header.text.empty()) {
    std::string_view text = walker_.header.text;
    // Adds one row per line. Text ending in a line feed gives no blank row at the end: "a\nb\n"
    // adds "a" and "b", and the loop stops on the empty rest.
    while (!text.empty()) {
      size_t nl = text.find('\n');
      win::list_add(box_, kInfoList, text.substr(0, nl));
      if (nl == std::string_view::npos) break;
      text.remove_prefix(nl + 1);
    }
  } else if (!parts.empty()) {
    // Without a header text to show, the name of the message file takes its place.
    win::list_add(box_, kInfoList, parts.front().file_name);
  }
  win::list_add(box_, kInfoList, "Select part to play/view");

  for (const BodyPart& p : parts) {
    char head[64];
    std::snprintf(head, sizeof head, "%d.%d %c ", p.document_number, p.part_number, p.mode);
    // What the part is (its name, its own type, encoding and size), as attachment lists say.
    std::string line = head;
    // The label gets the columns that the head leaves free: "1.2 M " takes 6 of the 74, so 68
    // remain.
    line += label_text(label_of(p), kPartsListWidth - platform::text::text_width(line));
    win::list_add(box_, kPartsList, line);
  }
  if (!parts.empty()) win::list_select(box_, kPartsList, 0);
  // on_message uses player_ without a check, so it has to exist before the first button press or
  // double click.
  player_ = std::make_unique<PartPlayer>(box_, parts);
}

void DisplayBox::show_part() {
  // Cleared before the selection is checked, so with nothing selected no details of an earlier
  // part stay on show.
  win::list_reset(box_, kInfoList);
  for (int id : {kFileExt, kCommand, kOutFilter}) win::SetDlgItemText(box_, id, "");
  int sel = selected();
  if (sel < 0 || static_cast<size_t>(sel) >= walker_.parts.size()) return;
  const BodyPart& part = walker_.parts[static_cast<size_t>(sel)];
  // The type fills this field first; a "file-extension" field in the entry replaces it below.
  win::SetDlgItemText(box_, kFileExt, part.entry.type);
  win::SetDlgItemText(box_, kCommand, part.entry.command.value_or(""));
  show_part_mode();
  if (auto ext = entry_field(part.entry, "file-extension"))
    win::SetDlgItemText(box_, kFileExt, *ext);
  if (auto filter = entry_field(part.entry, "out-filter"))
    win::SetDlgItemText(box_, kOutFilter, *filter);
}

void DisplayBox::show_part_mode() {
  // All three are cleared first, so that just the button of the current mode ends up checked, or
  // none when no part is selected.
  for (int id : {kMixed, kParallel, kAlternate}) win::CheckDlgButton(box_, id, 0);
  int sel = selected();
  if (sel < 0 || static_cast<size_t>(sel) >= walker_.parts.size()) return;
  char mode = walker_.parts[static_cast<size_t>(sel)].mode;
  // A mode other than 'A' or 'P' counts as mixed.
  win::CheckDlgButton(box_, mode == 'A' ? kAlternate : mode == 'P' ? kParallel : kMixed, 1);
}

void DisplayBox::show_mode_help(int id) {
  win::list_reset(box_, kInfoList);
  if (id == kMixed) {
    win::list_add(box_, kInfoList, "Multipart document of various types.");
  } else if (id == kParallel) {
    win::list_add(box_, kInfoList,
                  "Multipart document of various types which are to be shown at the same time.");
  } else {
    // Reached for kAlternate, the only other id that on_message passes.
    win::list_add(box_, kInfoList,
                  "Multipart document of various types where each part conveys the same");
    win::list_add(box_, kInfoList,
                  "information but in a different way (resolution). One of the parts is");
    win::list_add(box_, kInfoList, "supposed to be shown only.");
  }
}

bool DisplayBox::on_message(win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM) {
  switch (m) {
    case win::WM_INITDIALOG:
      // This message comes while CreateDialog is still running, before create() has its result,
      // and init() needs box_ already.
      box_ = d;
      init();
      return true;
    case win::WM_COMMAND: {
      int id = win::command_id(w);
      int note = win::command_notification(w);
      switch (id) {
        case kDone:
        case win::IDCANCEL:  // Esc and the close box: the window is the program, it ends
          // Destroying the window brings WM_DESTROY, where the player is dropped and the quit
          // message posted.
          win::DestroyWindow(d);
          return true;
        case kFileAs:
          player_->file_as(selected());
          return true;
        case kDoOne:
          player_->do_one(selected());
          return true;
        case kDoAll:
          player_->do_all(selected());
          return true;
        case kPartsList:
          if (note == win::LBN_SELCHANGE) show_part();
          if (note == win::LBN_DBLCLK) player_->do_one(selected());
          return true;
        case kInfoList:
          // The Info list is only for reading, so a row the user clicks is deselected at once.
          if (note == win::LBN_SELCHANGE) win::list_select(d, kInfoList, -1);
          return true;
        case kMixed:
        case kParallel:
        case kAlternate:
          show_mode_help(id);
          // Clicking shows what the mode means; it never changes the part's mode.
          show_part_mode();
          return true;
      }
      return false;
    }
    case win::WM_SYSCOMMAND:
      switch (static_cast<int>(w)) {
        case kAbout:
          win::DialogBox("ABOUTBOX", d);
          return true;
        case kEditMailcap:
          run_mailcap_editor(d);
          return true;
        case kMinimise:
          win::ShowWindow(d, win::SW_MINIMIZE);
          return true;
      }
      // False leaves the other system commands, such as moving the window, to their default
      // handling.
      return false;
    case win::WM_DESTROY:
      // The player was given box_, so it goes while that window is being destroyed and not later
      // with the DisplayBox.
      player_.reset();
      win::PostQuitMessage(0);
      return true;
  }
  return false;
}

}  // namespace mime::viewer
