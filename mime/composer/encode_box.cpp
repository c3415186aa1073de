/*
 * Runs the encode dialog: the user picks a mailcap type, gathers files by opening or composing
 * them, and Ok writes the gathered items out as one body. Window messages arrive in on_message,
 * which hands each button to its method; a method that cannot go on says so in the message list
 * and returns. The items vector is the real state and the file list box mirrors it by name, so
 * both must change together. Destroying the window ends the program, with written_ deciding the
 * status.
 */
#include "mime/composer/encode_box.h"

#include <ctime>
#include <memory>

#include "mime/command_template.h"
#include "mime/composer/body_writer.h"
#include "mime/composer/temporary_copy.h"
#include "mime/mailcap_database.h"
#include "mime/run_program.h"
#include "mime/tarvo.h"
#include "mime/temp_files.h"
#include "platform/fs/dos_file.h"
#include "platform/fs/dos_path.h"
#include "platform/win/win.h"

namespace mime::composer {

namespace win = platform::win;

namespace {

// Control ids, which must match those in the ENCODEBOX template.
constexpr int kMessages = 406, kTypes = 153, kFiles = 150, kCompose = 310, kEdit = 321, kOpen = 309,
              kRemove = 315, kMixed = 407, kParallel = 409, kAlternate = 415, kOk = 100;
constexpr const char* kProgramTitle = "tarvrec";

}  // namespace

win::HWND EncodeBox::create() {
  // The callback captures this, so the EncodeBox must stay in place for as long as its window
  // exists.
  box_ = win::CreateDialog(
      "ENCODEBOX", 0,
      [this](win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM) { return on_message(d, m, w); });
  if (box_) win::ShowWindow(box_, win::SW_SHOW);
  return box_;
}

void EncodeBox::message(const std::string& line) { win::list_add(box_, kMessages, line); }
void EncodeBox::clear_messages() { win::list_reset(box_, kMessages); }

void EncodeBox::init() {
  if (!output_.empty()) message("Output filename=" + output_);
  for (const MailcapEntry& e : mailcap_.entries)
    if (!e.is_comment()) win::list_add(box_, kTypes, e.type);
  win::CheckDlgButton(box_, kMixed, 1);
  win::CheckDlgButton(box_, kParallel, 0);
  win::CheckDlgButton(box_, kAlternate, 0);
}

// Looks the entry up by the text of the selected line, not by its index: init leaves comment
// entries out of the list, so list positions and entry positions can differ. empty_first affects
// just the refusal for a missing selection.
MailcapEntry* EncodeBox::chosen_entry(bool empty_first, std::string& type_r) {
  int sel = win::list_selection(box_, kTypes);
  if (sel < 0) {
    if (empty_first) clear_messages();
    message("Select an encoding type first");
    return nullptr;
  }
  type_r = win::list_text(box_, kTypes, sel);
  MailcapEntry* entry = mailcap_.find_entry_by_name(type_r);
  if (!entry) {
    message("Could not find entry");
    message(type_r);
  }
  return entry;
}

void EncodeBox::add_item(std::string file, std::string type) {
  // The list line is added first, because the next statement moves the name away.
  win::list_add(box_, kFiles, file);
  items_.push_back({std::move(file), std::move(type), std::nullopt});
  // Ok is the likely next step: Enter gives it.
  win::SetFocus(win::GetDlgItem(box_, kOk));
}

void EncodeBox::refill_file_list() {
  win::list_reset(box_, kFiles);
  for (const ComposeItem& item : items_) win::list_add(box_, kFiles, item.file_name);
}

void EncodeBox::open_with_dialog(const MailcapEntry& entry, const std::string& type) {
  std::optional<std::string> ext = entry_field(entry, "file-extension");
  win::OpenFileName ofn;
  ofn.owner = box_;
  // Labels and patterns alternate between bars. Extension "gif" gives "Open
  // File(*.gif)|*.gif|AnyFile (*.*)|*.*||"; without an extension just the any-file pair remains.
  ofn.filter =
      ext ? "Open File(*." + *ext + ")|*." + *ext + "|AnyFile (*.*)|*.*||" : "Any File (*.*)|*.*||";
  ofn.must_exist = true;
  if (win::GetOpenFileName(ofn)) add_item(ofn.file, type);
}

void EncodeBox::open() {
  std::string type;
  if (MailcapEntry* entry = chosen_entry(false, type)) open_with_dialog(*entry, type);
}

// Creates an empty temporary file, runs the type's compose command on it and adds it as an item.
// When the expanded command used no file name, the user is asked to point at the result instead.
void EncodeBox::compose() {
  std::string type;
  MailcapEntry* entry = chosen_entry(true, type);
  if (!entry) return;
  std::optional<std::string> templ = entry_field(*entry, "compose");
  if (!templ) {
    clear_messages();
    message("Don't know how to compose a message of type ");
    message(type);
    return;
  }
  auto engine = std::make_unique<Tarvo>(&mailcap_);
  // Made here, exclusively and private, so that the command cannot be led to write elsewhere.
  std::string name;
  auto made = temp_names().create(entry_field(*entry, "file-extension"), name);
  if (!made || !made->close()) {
    clear_messages();
    message("Could not create a temporary file in " + temp_names().directory());
    return;
  }
  made.reset();
  // Registered before the command runs, so the file is covered whatever the command or the user
  // does next.
  remove_at_exit(name);
  ExpandedCommand command = expand_command(*templ, name, *engine);
  run_and_wait(command.line, true);
  if (command.file_count > 0)
    add_item(platform::native_path(name), type);  // shown as the command was given it
  else
    open_with_dialog(*entry, type);  // the composed data cannot be found by name
}

// Matches by name from the front, so of two items with equal names the first is returned. The
// pointer leads into items_ and is valid just until an item is added or removed.
ComposeItem* EncodeBox::selected_item(const char* nothing_selected, const char* no_items,
                                      std::string& name_r) {
  int sel = win::list_selection(box_, kFiles);
  if (sel < 0 || items_.empty()) {
    clear_messages();
    message(sel < 0 ? nothing_selected : no_items);
    return nullptr;
  }
  name_r = win::list_text(box_, kFiles, sel);
  for (ComposeItem& item : items_)
    if (item.file_name == name_r) return &item;
  clear_messages();
  message("Could not find filename!!!");
  message(name_r);
  return nullptr;
}

// Edits a temporary copy and leaves the gathered file as it was. The copy is made at the first
// edit and reused by later ones, so changes add up, and data_file() names it from then on.
void EncodeBox::edit() {
  std::string name;
  ComposeItem* item = selected_item("Select a file first", "No files to edit!", name);
  if (!item) return;
  MailcapEntry* entry = mailcap_.find_entry_by_name(item->type);
  std::optional<std::string> templ = entry ? entry_field(*entry, "edit") : std::nullopt;
  // A type without an entry leaves templ empty too, so entry is not null past this test.
  if (!templ) {
    clear_messages();
    message("Don't know how to edit a message of type ");
    message(item->type);
    return;
  }
  if (!item->working_copy) {
    std::string copy = temporary_copy(item->file_name, entry_field(*entry, "file-extension"));
    if (!copy.empty()) {
      remove_at_exit(copy);
      item->working_copy = copy;
    }
  }
  // With no copy the command is not run at all, since it would have to work on the user's own
  // file.
  if (!item->working_copy) return;
  auto engine = std::make_unique<Tarvo>(&mailcap_);
  run_and_wait(expand_command(*templ, *item->working_copy, *engine).line, true);
}

void EncodeBox::remove() {
  std::string name;
  ComposeItem* item = selected_item("Select a file to delete first", "No files to delete!", name);
  if (!item) return;
  // Compared before the erase, which shifts the later items and leaves the pointer on a different
  // one. The pointer difference below is the index: for the third item it is 2.
  bool first = item == &items_.front();
  items_.erase(items_.begin() + (item - items_.data()));
  refill_file_list();
  if (!first) {
    clear_messages();
    message("Removed file from list");
    message(name);
  }
}

void EncodeBox::write_output() {
  if (output_.empty()) {
    win::MessageBox(box_, "Specify an output filename", kProgramTitle, win::MB_OK);
    win::OpenFileName ofn;
    ofn.owner = box_;
    ofn.filter = "Any File (*.*)|*.*||";
    if (!win::GetSaveFileName(ofn)) {
      clear_messages();
      message("No output file specified.");
      return;
    }
    // Kept for later tries: after an unreadable input file the next Ok uses this name without
    // asking again.
    output_ = ofn.file;
  }
  // Parallel is tested before alternative, and mixed is the fallback when neither is checked.
  Subtype subtype = win::IsDlgButtonChecked(box_, kParallel)    ? Subtype::parallel
                    : win::IsDlgButtonChecked(box_, kAlternate) ? Subtype::alternative
                                                                : Subtype::mixed;
  BodyResult result = write_mime_body(items_, subtype, mailcap_, output_, std::time(nullptr));
  switch (result.status) {
    case BodyResult::written:
      // Must precede DestroyWindow, because the WM_DESTROY handler reads it for the exit status.
      written_ = true;
      win::DestroyWindow(box_);
      return;
    case BodyResult::no_items:
      clear_messages();
      message("No files have been selected!");
      message("Use Cancel to cancel!");
      return;
    case BodyResult::no_entry:
      clear_messages();
      message("Could not find entry");
      break;
    case BodyResult::cannot_open_input:
      clear_messages();
      message("Could not open input file");
      break;
    case BodyResult::cannot_open_output:
      clear_messages();
      message("Could not open output file");
      output_.clear();  // the next Ok asks for one
      break;
    case BodyResult::cannot_write_output:
      clear_messages();
      message("Could not write output file");
      break;
  }
  // Reached just by the cases that break; written and no_items have already returned and show no
  // name.
  message(result.name);
}

// Explains the clicked button and stores nothing; write_output reads the buttons' state itself at
// Ok.
void EncodeBox::show_subtype_help(int id) {
  clear_messages();
  if (id == kMixed) {
    message("Multipart document of various types");
  } else if (id == kParallel) {
    message("Multipart document of various types which are to be shown");
    message("at the same time");
  } else {
    message("Multipart document of various types where each part conveys the same");
    message("information but in a different way (resolution). One of the parts is");
    message("supposed to be shown only.");
  }
}

bool EncodeBox::on_message(win::HWND d, win::UINT m, win::WPARAM w) {
  switch (m) {
    case win::WM_INITDIALOG:
      // Stored here because this message comes while CreateDialog is still running, and init needs
      // the handle for its list calls.
      box_ = d;
      init();
      return true;
    case win::WM_COMMAND: {
      int id = win::command_id(w);
      switch (id) {
        case kOk:
          write_output();
          return true;
        case win::IDCANCEL:  // Cancel, Esc and the close box: nothing is written
          win::DestroyWindow(d);
          return true;
        case kCompose:
          compose();
          return true;
        case kEdit:
          edit();
          return true;
        case kOpen:
          open();
          return true;
        case kRemove:
          remove();
          return true;
        case kMixed:
        case kParallel:
        case kAlternate:
          show_subtype_help(id);
          return true;
        case kTypes:  // double-clicking a type opens a file of it
          if (win::command_notification(w) == win::LBN_DBLCLK) open();
          return true;
        case kMessages:
          // Drops the selection at once, so lines of the message list do not stay highlighted.
          if (win::command_notification(w) == win::LBN_SELCHANGE)
            win::list_select(d, kMessages, -1);
          return true;
      }
      return false;
    }
    case win::WM_DESTROY:
      // This value ends the message loop in tarvrec_main and becomes the program's status.
      win::PostQuitMessage(written_ ? 0 : 1);
      return true;
  }
  return false;
}

}  // namespace mime::composer
