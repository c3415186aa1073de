/*
 * Runs a dialog that edits a copy of a mailcap database through one text box shared by four steps:
 * type name, command, field name and field value. The show_ methods set mode_ and load the text
 * box for the selected list line; update() uses mode_ to decide where the edited text goes.
 * Entries are found by the text of the list lines, so the lists and the copy must change together.
 * Changes are made on a MailcapCursor, whose update() stores them in the copy.
 */
#include "mime/mailcap_editor.h"

#include "mime/mailcap_database.h"
#include "mime/mailcap_writer.h"
#include "platform/fs/dos_file.h"
#include "platform/win/win.h"

namespace mime {

namespace win = platform::win;

namespace {

constexpr int kHelp = 109, kEdit = 106, kTypes = 101, kFields = 105, kNeedsTerminal = 103,
              kCopiousOutput = 104, kUpdate = 1, kSelect = 111, kSave = 107, kOk = 100, kCancel = 2;
constexpr std::string_view kNewEntry = "New Entry";

class MailcapEditor {
 public:
  explicit MailcapEditor(const MailcapDatabase& db) : copy_(db) {}
  bool on_message(win::HWND d, win::UINT m, win::WPARAM w);

 private:
  // What the text box holds at the moment, and so what update() will change. It is set before the
  // look-up in each show_ method, so it changes even when the entry is not found.
  enum Mode { kNothing, kTypeName, kCommand, kFieldName, kFieldValue };

  std::string selected(int list) const {
    int i = win::list_selection(d_, list);
    return i < 0 ? std::string() : win::list_text(d_, list, i);
  }
  void help(std::string_view text) { win::SetDlgItemText(d_, kHelp, text); }
  void edit(std::string_view text) { win::SetDlgItemText(d_, kEdit, text); }
  // Adds a line to a sorted list and keeps "New Entry" at its top; returns the line's index.
  int add_line(int list, const std::string& text);
  // The cursor on the entry of the selected type; false (after saying so) when there is none.
  bool find_entry(MailcapCursor& cursor);
  // The selected field's name in the cursor's entry: its index, -2 for "test", -1 for none.
  int find_field(const MailcapCursor& cursor, const std::string& name) const;

  void fill_types();
  void show_type_name();
  void show_command();
  void show_field_name();
  void show_field_value();
  void update();
  void save();

  // Made once from the database given to the constructor; closing the dialog discards it unless
  // save() wrote it out.
  MailcapDatabase copy_;
  win::HWND d_ = 0;
  Mode mode_ = kNothing;
};

int MailcapEditor::add_line(int list, const std::string& text) {
  win::list_add(d_, list, text);
  int top = win::list_find_exact(d_, list, kNewEntry);
  // Sorting can put a line such as "application/pdf" above "New Entry", which then sits at index 1
  // and is moved back to 0. Index 0 needs no move, and a negative index means there is no such
  // line.
  if (top > 0) {
    win::list_delete(d_, list, top);
    win::list_insert(d_, list, 0, kNewEntry);
  }
  // The newest of equal lines: the sorted list puts it after the ones already there.
  int index = -1;
  for (int i = 0; i < win::list_count(d_, list); ++i)
    if (win::list_text(d_, list, i) == text) index = i;
  return index;
}

bool MailcapEditor::find_entry(MailcapCursor& cursor) {
  std::string type = selected(kTypes);
  // The match is exact, so a line whose text differs from the stored type, even by a trailing
  // blank, is not found.
  if (cursor.seek_name(type)) return true;
  win::MessageBox(d_, type, "Could not find it", win::MB_OK);
  return false;
}

int MailcapEditor::find_field(const MailcapCursor& cursor, const std::string& name) const {
  // -2 promises that the test has a value, so callers may dereference it. Without one, the name is
  // still looked for among the extra fields, where a "test" written without "=" is kept.
  if (name == "test" && cursor.entry.test) return -2;
  for (size_t i = 0; i < cursor.entry.fields.size(); ++i)
    if (cursor.entry.fields[i].name == name) return static_cast<int>(i);
  return -1;
}

void MailcapEditor::fill_types() {
  win::list_reset(d_, kTypes);
  // Comment entries stay in the copy and are only left out of the list, so list indexes do not
  // correspond to entry indexes.
  for (const MailcapEntry& e : copy_.entries)
    if (!e.is_comment()) win::list_add(d_, kTypes, e.type);
  win::list_insert(d_, kTypes, 0, kNewEntry);
  win::list_select(d_, kTypes, 0);
}

void MailcapEditor::show_type_name() {
  mode_ = kTypeName;
  if (selected(kTypes) == kNewEntry) {
    edit("");
    help("Enter new type name");
    return;
  }
  MailcapCursor cursor(copy_);
  if (!find_entry(cursor)) return;
  edit(cursor.entry.type);
  help("Edit type name, double click to edit commands");
}

void MailcapEditor::show_command() {
  mode_ = kCommand;
  MailcapCursor cursor(copy_);
  if (!find_entry(cursor)) return;
  const MailcapEntry& e = cursor.entry;
  win::CheckDlgButton(d_, kNeedsTerminal, e.needs_terminal ? 1 : 0);
  win::CheckDlgButton(d_, kCopiousOutput, e.copious_output ? 1 : 0);
  edit(e.command.value_or(""));
  // The field list belongs to the selected type and is rebuilt from the stored entry, with the
  // test shown as if it were an ordinary field.
  win::list_reset(d_, kFields);
  if (e.test) win::list_add(d_, kFields, "test");
  for (const MailcapField& f : e.fields) win::list_add(d_, kFields, f.name);
  win::list_insert(d_, kFields, 0, kNewEntry);
  help("Edit command string or select subtype");
}

void MailcapEditor::show_field_name() {
  mode_ = kFieldName;
  std::string name = selected(kFields);
  if (name == kNewEntry) {
    edit("");
    help("Enter new subtype name");
    return;
  }
  MailcapCursor cursor(copy_);
  if (!find_entry(cursor)) return;
  if (find_field(cursor, name) == -1) {
    win::MessageBox(d_, name, "Didnt find xtra", win::MB_OK);
    return;
  }
  edit(name);
  help("Edit subtype name, double click to edit subtype command info");
}

void MailcapEditor::show_field_value() {
  mode_ = kFieldValue;
  std::string name = selected(kFields);
  MailcapCursor cursor(copy_);
  std::string value;
  // seek_name() is called directly here, so a missing entry leaves the text box empty instead of
  // raising a message box.
  if (cursor.seek_name(selected(kTypes))) {
    int f = find_field(cursor, name);
    if (f == -2) value = *cursor.entry.test;
    // A field without "=" has no value and is shown as empty text, the same as one whose value is
    // empty.
    if (f >= 0) value = cursor.entry.fields[static_cast<size_t>(f)].value.value_or("");
  }
  edit(value);
  help("Enter command line for subtype " + name);
}

void MailcapEditor::update() {
  // Trailing blanks and control characters are dropped next, so text made up of nothing else
  // counts as empty in the cases below.
  std::string text = win::GetDlgItemText(d_, kEdit, 255);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  switch (mode_) {
    case kNothing:
      win::list_select(d_, kTypes, 0);
      return;
    case kTypeName: {
      // The two boxes belong to the command step; with either one checked, neither a new type nor
      // a rename is accepted.
      if (win::IsDlgButtonChecked(d_, kNeedsTerminal) ||
          win::IsDlgButtonChecked(d_, kCopiousOutput)) {
        help("Select type before 'needs terminal' or 'copious output'");
        return;
      }
      std::string type = selected(kTypes);
      if (text.empty() || text == type) return;
      if (type == kNewEntry) {
        MailcapEntry e;
        e.type = text;
        // A new entry starts with an empty command, not an absent one, until the command step
        // fills it in.
        e.command = "";
        // At the front, the new entry is the one seek_name() finds even if an older entry has the
        // same type.
        copy_.entries.insert(copy_.entries.begin(), std::move(e));
        copy_.changed = true;
        // The new line must be selected before show_command(), which finds its entry through the
        // selection.
        win::list_select(d_, kTypes, add_line(kTypes, text));
        show_command();
        return;
      }
      MailcapCursor cursor(copy_);
      if (!find_entry(cursor)) return;
      cursor.entry.type = text;
      // The copy and the list line are both changed before show_type_name() runs, because it looks
      // up the entry by the new line text.
      cursor.update();
      int i = win::list_selection(d_, kTypes);
      win::list_replace(d_, kTypes, i, text);
      win::list_select(d_, kTypes, i);
      show_type_name();
      return;
    }
    case kCommand: {
      if (text.empty()) return;
      MailcapCursor cursor(copy_);
      if (!find_entry(cursor)) return;
      // Command and check boxes are stored together. Empty text returns above, so changing a box
      // has no effect while the command is empty.
      cursor.entry.command = text;
      cursor.entry.needs_terminal = win::IsDlgButtonChecked(d_, kNeedsTerminal) == 1;
      cursor.entry.copious_output = win::IsDlgButtonChecked(d_, kCopiousOutput) == 1;
      cursor.update();
      show_command();
      return;
    }
    case kFieldName: {
      if (text.empty()) return;
      MailcapCursor cursor(copy_);
      if (!find_entry(cursor)) return;
      std::string name = selected(kFields);
      if (name == kNewEntry) {
        // Fields are kept last one first, so a new field at the front counts as the last of its
        // line.
        cursor.entry.fields.insert(cursor.entry.fields.begin(), MailcapField{text, std::nullopt});
        cursor.update();
        win::list_select(d_, kFields, add_line(kFields, text));
      } else if (name != text) {
        int f = find_field(cursor, name);
        // -2 stops here as well as -1: the test is held outside `fields` and has no name that
        // could be changed.
        if (f < 0) {
          win::MessageBox(d_, name, "Could not find", win::MB_OK);
          return;
        }
        cursor.entry.fields[static_cast<size_t>(f)].name = text;
        cursor.update();
        int i = win::list_selection(d_, kFields);
        win::list_replace(d_, kFields, i, text);
        win::list_select(d_, kFields, i);
      }
      show_field_value();
      return;
    }
    case kFieldValue: {
      std::string name = selected(kFields);
      if (name.empty() || name == kNewEntry) return;
      MailcapCursor cursor(copy_);
      if (!find_entry(cursor)) return;
      int f = find_field(cursor, name);
      std::optional<std::string> value;
      // Empty text stores an absent value: an extra field stays as a bare name, while the test is
      // removed from the entry.
      if (!text.empty()) value = text;
      // The name alone decides, whatever find_field() returned, so a value given to a bare "test"
      // field goes to the entry's test.
      if (name == "test") {
        cursor.entry.test = value;
      } else if (f >= 0) {
        cursor.entry.fields[static_cast<size_t>(f)].value = value;
      } else {
        win::MessageBox(d_, name, "Edit subdata, didnt find", win::MB_OK);
        return;
      }
      cursor.update();
      show_field_value();
      return;
    }
  }
}

void MailcapEditor::save() {
  win::OpenFileName ofn;
  ofn.owner = d_;
  ofn.filter = "Mailcap file (*.*)|*.*||";
  ofn.file = "mailcap";
  ofn.max_file = 255;
  if (!win::GetSaveFileName(ofn)) return;
  std::unique_ptr<platform::DosFile> out = platform::DosFile::open(ofn.file, "wt");
  if (!out) {
    win::MessageBox(d_, ofn.file, "Failed to open file!", win::MB_OK);
    return;
  }
  bool ok = write_mailcap(copy_, *out);
  // close() stands first in the condition so that the file is closed even when writing failed, and
  // an error reported by either shows the message.
  if (!out->close() || !ok) win::MessageBox(d_, ofn.file, "Failed to open file!", win::MB_OK);
}

bool MailcapEditor::on_message(win::HWND d, win::UINT m, win::WPARAM w) {
  if (m == win::WM_INITDIALOG) {
    // The handle has to be stored before fill_types(), since the list calls work on d_.
    d_ = d;
    fill_types();
    mode_ = kNothing;
    return true;
  }
  if (m != win::WM_COMMAND) return false;
  int id = win::command_id(w);
  int note = win::command_notification(w);
  switch (id) {
    case kTypes:
      if (note == win::LBN_SELCHANGE) show_type_name();
      if (note == win::LBN_DBLCLK) show_command();
      return true;
    case kFields:
      if (note == win::LBN_SELCHANGE) show_field_name();
      if (note == win::LBN_DBLCLK) show_field_value();
      return true;
    case kSelect:
      // Switches between the two steps of a pair, type name and command or field name and field
      // value; before any step was shown it does nothing.
      if (mode_ == kTypeName)
        show_command();
      else if (mode_ == kCommand)
        show_type_name();
      else if (mode_ == kFieldName)
        show_field_value();
      else if (mode_ == kFieldValue)
        show_field_name();
      return true;
    case kUpdate:
      update();
      return true;
    case kSave:
      save();
      return true;
    case kOk:
      win::EndDialog(d, 1);
      return true;
    case kCancel:
      win::EndDialog(d, 2);
      return true;
  }
  return true;  // Delete, Cut, Paste and Load do nothing
}

}  // namespace

int run_mailcap_editor(win::HWND owner, const MailcapDatabase& db) {
  MailcapEditor editor(db);
  // The callback refers to the local editor, which stays alive because DialogBox returns only
  // after the dialog has ended.
  return win::DialogBox("EDITBOX", owner,
                        [&editor](win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM) {
                          return editor.on_message(d, m, w);
                        });
}

// If the shared database has not been loaded yet, this call loads it.
int run_mailcap_editor(win::HWND owner) { return run_mailcap_editor(owner, shared_mailcap()); }

}  // namespace mime
