#include "reader/frontend/folder_box.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/dir_listing.h"
#include "common/meter.h"
#include "common/meter_box.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/win/win.h"
#include "reader/commands/command_table.h"
#include "reader/commands/dispatch.h"
#include "reader/commands/startup.h"
#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/index_screen.h"
#include "reader/core/newmbox.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/thread_view.h"
#include "reader/core/weed.h"
#include "reader/frontend/dialogs.h"
#include "reader/frontend/mime_launch.h"
#include "reader/frontend/orv_terminal.h"
#include "reader/ops/leavembox.h"
#include "reader/screen/text_screen.h"
#include "resources/embedded.h"

namespace orv {

namespace win = platform::win;

namespace {

constexpr const char* box_caption = "Orv for Windows";
constexpr const char* terminal_caption = "Orv Terminal";
constexpr int terminal_rows = 25;
constexpr int terminal_columns = 80;
constexpr int fewest_terminal_rows = 10;
constexpr win::UINT command_timer = 1;
constexpr win::UINT command_timer_ms = 500;
constexpr int messages_extent = 600;
constexpr int most_arguments = 98;

// The defaults come first unless the options file already put them in.
void ensure_weed_defaults(Options& options) {
  for (const std::string& entry : options.weedout)
    if (entry == weed_defaults_marker) return;
  std::vector<std::string> user = std::move(options.weedout);
  load_default_weeds(options.weedout);
  options.weedout.insert(options.weedout.end(), user.begin(), user.end());
}

// The index commands that draw on the character screen and read keys there without a screen
// hook of their own: from the folder box they need the terminal window brought up around them.
// Empty for the others.
std::string_view text_command_title(int key) {
  const IndexCommand* command = find_index_command(key);
  if (command == nullptr || command->screen != ScreenNeed::text) return {};
  return command->title;
}

// The Commands list's lines that press a quick button rather than type the key.
int button_of_command(int key) {
  switch (key) {
    case 'd':
      return DELETE_COMMAND;
    case 'q':
      return QUIT_BUTTON;
    case 'u':
      return UNDELETE_COMMAND;
  }
  return -1;
}

}  // namespace

FolderBox::FolderBox(Reader& reader, std::vector<std::string> arguments, ReaderStart reader_start)
    : reader_(reader), arguments_(std::move(arguments)), start_(reader_start) {
  hwnd_ = win::CreateDialog("FOLDERBOX", 0,
                            [this](win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM l) {
                              if (hwnd_ == 0) hwnd_ = d;
                              return on_message(m, w, l);
                            });
  if (hwnd_ == 0) return;
  previous_front_ = reader_.front;
  reader_.front = this;
  meter_box_ = make_meter_box(hwnd_);
  set_meter_window(meter_box_.get());
  win::HMENU menu = win::GetSystemMenu(hwnd_, false);
  win::InsertMenu(menu, 0, win::MF_BYPOSITION | win::MF_STRING, win::SC_RESTORE, "&Restore");
  win::InsertMenu(menu, 1, win::MF_BYPOSITION | win::MF_SEPARATOR, 0, "");
  win::InsertMenu(menu, 2, win::MF_BYPOSITION | win::MF_STRING, ABOUT_COMMAND, "&About");
  win::InsertMenu(menu, 3, win::MF_BYPOSITION | win::MF_STRING, QUIT_BUTTON, "&Quit");
  win::InsertMenu(menu, 4, win::MF_BYPOSITION | win::MF_SEPARATOR, 0, "");
  win::ShowWindow(hwnd_, win::SW_SHOW);
  win::PostMessage(hwnd_, win::WM_COMMAND, win::make_wparam(START_COMMAND, 0));
}

FolderBox::~FolderBox() {
  set_meter_window(nullptr);
  meter_box_.reset();
  terminal_.reset();
  if (hwnd_ != 0 && win::IsWindow(hwnd_)) win::DestroyWindow(hwnd_);
  reader_.front = previous_front_;
}

bool FolderBox::on_message(win::UINT message, win::WPARAM wparam, win::LPARAM /*lparam*/) {
  switch (message) {
    case win::WM_INITDIALOG:
      return true;
    case win::WM_COMMAND:
      on_command(win::command_id(wparam), win::command_notification(wparam));
      return true;
    case win::WM_SYSCOMMAND:
      if (static_cast<int>(wparam) == ABOUT_COMMAND) {
        win::DialogBox("ABOUTBOX", hwnd_);
        return true;
      }
      if (static_cast<int>(wparam) == QUIT_BUTTON) {
        button_key('q');
        return true;
      }
      return false;
    case win::WM_CLOSE:
      button_key('q');
      return true;
    case win::WM_CHARTOITEM:
      // A key typed in the Messages list is the index's one-key command.
      if (win::command_notification(wparam) == MESSAGES_LIST) {
        reader_.screen.clear_error();
        button_key(win::command_id(wparam));
      }
      return true;
    case win::WM_DISPLAYCHANGE:
      fit_to_screen();
      return true;
    case win::WM_TIMER:
      return true;  // only keeps the loops turning while the terminal is shown
    case win::WM_PAINT: {
      if (!win::IsIconic(hwnd_)) return false;
      win::CellPainter painter = win::BeginPaint(hwnd_);
      painter.draw_icon("ORVICON");
      win::EndPaint(hwnd_, painter);
      return true;
    }
  }
  return false;
}

void FolderBox::on_command(int id, int notification) {
  switch (id) {
    case START_COMMAND:
      start();
      return;
    case 330:
    case 310:
      button_key('m');
      return;
    case 331:
    case 311:
      button_key('r');
      return;
    case 334:
    case 314:
      button_key('f');
      return;
    case 335:
    case 315:
      button_key('d');
      return;
    case 313:
    case 333:
      button_key('u');
      return;
    case 309:
    case 329:
      run_command_key(' ');
      return;
    case 100:
    case 340:
      button_key('q');
      return;
    case SAVE_BUTTON:
      // A Save button that did nothing would leave a user guessing: it saves, as 's' does.
      button_key('s');
      return;
    case COMMANDS_LIST:
      if (notification == win::LBN_SELCHANGE) {
        win::list_reset(hwnd_, INFO_LIST);
      } else if (notification == win::LBN_DBLCLK) {
        int line = win::list_selection(hwnd_, COMMANDS_LIST);
        if (line < 0 || line >= static_cast<int>(command_keys_.size())) return;
        int key = command_keys_[size_t(line)];
        if (int button = button_of_command(key); button != -1) {
          win::PostMessage(hwnd_, win::WM_COMMAND, win::make_wparam(button, 0));
        } else {
          reader_.screen.clear_error();
          dispatch_key(key);
        }
        after_command();
      }
      return;
    case MESSAGES_LIST: {
      int line = win::list_selection(hwnd_, MESSAGES_LIST);
      int position = list_position(line);
      if (notification == win::LBN_SELCHANGE && position >= 0) {
        reader_.folder.current = position + 1;
      } else if (notification == win::LBN_DBLCLK && position >= 0) {
        reader_.folder.current = position + 1;
        run_command_key(' ');
      }
      return;
    }
    case FOLDERS_LIST:
      if (notification == win::LBN_DBLCLK) open_folder(win::list_selection(hwnd_, FOLDERS_LIST));
      return;
  }
}

void FolderBox::start() {
  std::vector<char*> argv;
  for (std::string& a : arguments_) {
    if (argv.size() > most_arguments) break;
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  if (start_) start_(reader_, static_cast<int>(argv.size()) - 1, argv.data(), nullptr);
  // Made once start-up is over (what start-up prints goes to standard output when the program
  // ends there) and kept hidden: a question of a command that needs no screen of its own is
  // asked on it.
  make_terminal();
  ensure_weed_defaults(reader_.options);
  win::list_set_horizontal_extent(hwnd_, MESSAGES_LIST, messages_extent);
  fill_commands();
  fill_folders();
  win::list_select(hwnd_, FOLDERS_LIST, 1);
  win::SetFocus(win::GetDlgItem(hwnd_, MESSAGES_LIST));
  fit_to_screen();
  if (!reader_.screen.error_text.empty()) info(reader_.screen.error_text);
}

namespace {

// Touching edges count as inside. fit_to_screen uses this to find the group box drawn around a
// control.
bool inside(const FolderBox::Place& inner, const FolderBox::Place& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

// The box fills the screen, never smaller than its template: the Messages list (and its group)
// takes the extra rows and columns, the Info list the extra columns, and what lies below the
// Messages list moves down, the Quick group widening to the right edge.
void FolderBox::fit_to_screen() {
  const win::Window* box = win::find_window(hwnd_);
  if (box == nullptr) return;
  if (template_places_.empty()) {
    template_places_.push_back(Place{hwnd_, box->x, box->y, box->width, box->height});
    for (win::HWND child : box->children)
      if (const win::Window* c = win::find_window(child))
        template_places_.push_back(Place{child, c->x, c->y, c->width, c->height});
  }
  const Place& whole = template_places_.front();
  win::CellSize screen = win::GetScreenSize();
  // The frame takes a row and a column on each side.
  int width = std::max(whole.width, screen.columns - 2);
  int height = std::max(whole.height, screen.rows - 2);
  if (width == box->width && height == box->height) return;
  int wider = width - whole.width, taller = height - whole.height;
  auto place_of = [this](win::HWND h) -> const Place* {
    for (const Place& p : template_places_)
      if (p.hwnd == h) return &p;
    return nullptr;
  };
  const Place* messages = place_of(win::GetDlgItem(hwnd_, MESSAGES_LIST));
  const Place* info = place_of(win::GetDlgItem(hwnd_, INFO_LIST));
  const Place* quick = place_of(win::GetDlgItem(hwnd_, MAIL_BUTTON));
  if (messages == nullptr || info == nullptr || quick == nullptr) return;
  win::MoveWindow(hwnd_, 0, 0, width, height);
  for (auto p = template_places_.begin() + 1; p != template_places_.end(); ++p) {
    Place to = *p;
    bool group = win::find_window(p->hwnd) != nullptr &&
                 win::find_window(p->hwnd)->control == win::ControlKind::group_box;
    if (p->hwnd == messages->hwnd || (group && inside(*messages, *p))) {
      to.width += wider;
      to.height += taller;
    } else if (p->hwnd == info->hwnd || (group && inside(*info, *p))) {
      to.width += wider;
    } else if (p->y >= messages->y + messages->height) {
      to.y += taller;
      if (group && inside(*quick, *p)) to.width += wider;
    }
    win::MoveWindow(p->hwnd, to.x, to.y, to.width, to.height);
  }
  // The subjects take the columns the list has beyond its width on an 80-column screen.
  int columns = terminal_columns + width - std::max(whole.width, terminal_columns - 2);
  if (columns != index_columns_) {
    index_columns_ = columns;
    fill_messages();
  }
}

// The commands' menu lines in the order of their rows, then their second lines.
void FolderBox::fill_commands() {
  if (!command_keys_.empty()) return;
  win::list_reset(hwnd_, COMMANDS_LIST);
  for (const IndexCommand& c : index_commands()) {
    if (c.menu.empty()) continue;
    win::list_add(hwnd_, COMMANDS_LIST, c.menu);
    command_keys_.push_back(c.key);
  }
  for (const IndexCommand& c : index_commands()) {
    if (c.second_menu.empty()) continue;
    win::list_add(hwnd_, COMMANDS_LIST, c.second_menu);
    command_keys_.push_back(c.key);
  }
}

// When the folder directory last changed (a file made, removed or renamed in it).
std::filesystem::file_time_type FolderBox::folder_directory_stamp() const {
  std::error_code error;
  const std::string& folders = reader_.options.maildir.expanded;
  if (folders.empty()) return {};
  return std::filesystem::last_write_time(platform::native_path(folders), error);
}

void FolderBox::fill_folders() {
  fill_folder_names();
  fill_messages();
}

void FolderBox::fill_folder_names() {
  folders_stamp_ = folder_directory_stamp();
  int selected = win::list_selection(hwnd_, FOLDERS_LIST);
  std::vector<FolderListEntry> folders;
  if (!reader_.options.maildir.expanded.empty())
    folders = list_folder_directory(reader_.options.maildir.expanded, true);
  win::list_reset(hwnd_, FOLDERS_LIST);
  for (const FolderListEntry& e : folders) win::list_add(hwnd_, FOLDERS_LIST, e.name);
  const char* fixed[] = {"New Folder", "<New Mail>", "<Received>", "<Sent>"};
  for (int i = 0; i < 4; ++i) win::list_insert(hwnd_, FOLDERS_LIST, i, fixed[i]);
  if (selected >= 0) win::list_select(hwnd_, FOLDERS_LIST, selected);
}

void FolderBox::rebuild_summary() {
  FolderState& f = reader_.folder;
  summary_.folder_name = f.folder_name;
  summary_.message_count = f.message_count;
  summary_.folder_size = f.mailfile_size;
  summary_.first = f.message_count > 0 ? f.message(1) : nullptr;
}

void FolderBox::fill_messages() {
  rebuild_summary();
  FolderState& f = reader_.folder;
  f.header_page = 0;
  reader_.headers_per_page = f.message_count;
  if (linked_scan_ != f.read_count || linked_order_ != f.order_changes) link_records();
  // The list makes each line when it shows it, from the records as they are then: a command
  // costs what the visible lines cost in any folder, and a new scan or order formats nothing.
  // Collapsed threads show their first message only.
  shown_positions_.clear();
  if (any_thread_collapsed(reader_)) {
    for (int i = 0; i < f.message_count; ++i)
      if (!hidden_in_thread(reader_, i)) shown_positions_.push_back(i);
  }
  int lines =
      shown_positions_.empty() ? f.message_count : static_cast<int>(shown_positions_.size());
  win::list_provide(hwnd_, MESSAGES_LIST, lines, index_columns_, [this](size_t line_number) {
    std::string line, who;
    int position = list_position(static_cast<int>(line_number));
    // A command may paint the box behind its own screen before the list is filled again.
    if (position < 0 || position >= reader_.folder.message_count) return line;
    size_t index = static_cast<size_t>(position);
    const MessageHeader& h = *reader_.folder.headers[index];
    bool shows_recipient = index_who(reader_, h, who);
    build_index_line(reader_, line, h, static_cast<int>(index) + 1, false, who, shows_recipient,
                     index_columns_);
    return line;
  });
  select_current();
}

// The records in the order of the list, for what walks the folder as the list shows it.
void FolderBox::link_records() {
  FolderState& f = reader_.folder;
  for (int number = 1; number <= f.message_count; ++number) {
    f.headers[number - 1]->next_in_list =
        number < f.message_count ? f.headers[number].get() : nullptr;
  }
  linked_scan_ = f.read_count;
  linked_order_ = f.order_changes;
}

int FolderBox::list_position(int line) const {
  if (shown_positions_.empty()) return line;
  return line >= 0 && size_t(line) < shown_positions_.size() ? shown_positions_[size_t(line)] : -1;
}

int FolderBox::line_of_position(int index) const {
  if (shown_positions_.empty()) return index;
  // A message inside a collapsed thread is shown by its thread's line.
  auto at = std::lower_bound(shown_positions_.begin(), shown_positions_.end(), index);
  if (at == shown_positions_.end() || *at != index) {
    if (at == shown_positions_.begin()) return 0;
    --at;
  }
  return static_cast<int>(at - shown_positions_.begin());
}

// The highlighted line is always the current message, so that a button acts on what it shows.
void FolderBox::select_current() {
  const FolderState& f = reader_.folder;
  if (f.current >= 1 && f.current <= f.message_count)
    win::list_select(hwnd_, MESSAGES_LIST, line_of_position(f.current - 1));
  else if (f.message_count > 0)
    win::list_select(hwnd_, MESSAGES_LIST, 0);
}

void FolderBox::open_folder(int position) {
  if (position <= 0) return;
  reader_.screen.clear_error();
  std::string name;
  switch (position) {
    case 1:
      name = "!";
      break;
    case 2:
      name = ">";
      break;
    case 3:
      name = "<";
      break;
    default:
      name = "=" + win::list_text(hwnd_, FOLDERS_LIST, position);
  }
  folder_index_ = position;
  if (!expand_folder_name(reader_, name, false)) return;
  FolderState& f = reader_.folder;
  if (name == f.folder_name) {
    reader_.screen.set_error("Already reading that folder!");
    after_command();
    return;
  }
  platform::FileStat st;
  bool incoming = name == reader_.paths.incoming_mailbox;
  if (!platform::stat_file(name, st) || st.is_directory) {
    if (!incoming) {
      reader_.screen.show_error("Can't open folder '%s' for reading!", name.c_str());
      after_command();
      return;
    }
  } else if (auto probe = platform::DosFile::open(name, "rb"); !probe) {
    reader_.screen.show_error("Can't open folder '%s' for reading!", name.c_str());
    after_command();
    return;
  }
  int left = leave_folder(reader_, false, false, true);
  if (left == -1) {
    // Leaving was abandoned: stay, and take in what has arrived meanwhile.
    newmbox(reader_, f.folder_name, true);
    fill_messages();
    after_command();
    return;
  }
  summary_ = MessageSummary{};
  newmbox(reader_, name, false);
  fill_messages();
  after_command();
}

// While a text command has its terminal showing, the key goes there as typed input instead of
// starting a second command inside the first.
void FolderBox::button_key(int key) {
  if (text_command_running_ && current_terminal_ != nullptr &&
      win::IsWindowVisible(current_terminal_->hwnd())) {
    // The slot takes one key; another arriving before it is read is dropped.
    if (current_terminal_->slot_empty()) current_terminal_->put_key(key);
    return;
  }
  run_command_key(key);
}

void FolderBox::run_command_key(int key) {
  dispatch_key(key);
  after_command();
}

void FolderBox::dispatch_key(int key) {
  if (nesting_ == 0) {
    if (std::string_view title = text_command_title(key); !title.empty()) show_terminal(title);
  }
  dispatch_command(reader_, key);
}

void FolderBox::info(std::string_view line) {
  int index = win::list_add(hwnd_, INFO_LIST, line);
  win::list_select(hwnd_, INFO_LIST, index);
}

void FolderBox::screen_hook(std::string_view title, int code) {
  if (screen_hook_is_silent(code)) return;
  show_terminal(title);
}

void FolderBox::make_terminal() {
  if (!terminal_ && hwnd_ != 0) {
    terminal_ = OrvTerminal::create(reader_.screen, hwnd_, terminal_rows, terminal_columns, this);
    // Sized now, for a question asked before any command has shown it.
    if (terminal_) fit_terminal();
  }
}

void FolderBox::bring_terminal_forward() {
  if (!terminal_) return;
  if (nesting_ > 0) {
    // Up already, but a dialog or the folder box took the keyboard since.
    current_terminal_ = terminal_.get();
    terminal_->show();
    return;
  }
  current_terminal_ = terminal_.get();
  win::SetWindowText(terminal_->hwnd(), terminal_caption);
  terminal_->show();
  timer_ = win::SetTimer(hwnd_, command_timer, command_timer_ms);
  if (timer_ != 0) win::EnableWindow(hwnd_, false);
  text_command_running_ = true;
  brought_forward_ = true;
  ++nesting_;
}

void FolderBox::show_terminal(std::string_view title) {
  if (brought_forward_ && nesting_ == 1) {
    // A key was read before the command announced its screen: that screen is the same one.
    brought_forward_ = false;
    --nesting_;
  }
  if (nesting_ == 0 && hwnd_ != 0) {
    make_terminal();
    if (terminal_) {
      current_terminal_ = terminal_.get();
      fit_terminal();
      win::SetWindowText(terminal_->hwnd(), terminal_caption);
      terminal_->show();
      timer_ = win::SetTimer(hwnd_, command_timer, command_timer_ms);
      if (timer_ != 0) win::EnableWindow(hwnd_, false);
      terminal_->reset_screen();
      terminal_->write(std::string(title) + "\r\n");
      text_command_running_ = true;
      terminal_->request_repaint();
    }
    win::list_reset(hwnd_, INFO_LIST);
    if (!title.empty()) info(title);
  }
  ++nesting_;
}

// On a screen too short for the terminal window's 25 rows and its caption (80 by 24 is common)
// the grid takes the rows there are, so that the title row and the prompt rows both show; the
// text screens follow through the screen's lines. Done as a command starts, never in the middle of
// one.
void FolderBox::fit_terminal() {
  win::CellSize screen = win::GetScreenSize();
  int rows = terminal_rows;
  if (screen.rows > 0) rows = std::clamp(screen.rows - 1, fewest_terminal_rows, terminal_rows);
  // A wider screen widens the grid (the frame takes a column on each side), and the pager's
  // lines and titles follow through the screen's columns.
  int columns = std::max(terminal_columns, screen.columns - 2);
  terminal_->set_grid_size(rows, columns);
  reader_.screen.lines = rows;
  reader_.screen.columns = columns;
}

void FolderBox::end_text_screen() {
  if (current_terminal_ != nullptr) current_terminal_->hide();
  current_terminal_ = nullptr;
  brought_forward_ = false;
  win::EnableWindow(hwnd_, true);
  win::SetActiveWindow(hwnd_);
  if (timer_ != 0) win::KillTimer(hwnd_, command_timer);
  timer_ = 0;
}

void FolderBox::after_command() {
  if (nesting_ > 0) --nesting_;
  if (nesting_ == 0) end_text_screen();
  FolderState& f = reader_.folder;
  if (summary_.folder_name != f.folder_name) info(f.folder_name);
  // A folder made by this command (a save to a new name) is listed at once.
  if (folder_directory_stamp() != folders_stamp_) fill_folder_names();
  fill_messages();
  if (!f.folder_name.empty() && folder_file_size(reader_) != f.mailfile_size) {
    info("New mail has arrived");
    win::InvalidateRect(hwnd_);
    newmbox(reader_, f.folder_name, true);
    fill_messages();
    // A question of that scan brought the terminal up after the command had ended.
    if (brought_forward_ && nesting_ == 1) {
      nesting_ = 0;
      end_text_screen();
    }
  }
  select_current();
  if (!reader_.screen.error_text.empty()) info(reader_.screen.error_text);
  win::list_select(hwnd_, COMMANDS_LIST, -1);
  win::list_select(hwnd_, FOLDERS_LIST, -1);
  win::SetWindowText(hwnd_, box_caption);
}

void FolderBox::set_caption(std::string_view caption) { win::SetWindowText(hwnd_, caption); }

void FolderBox::set_terminal_caption(std::string_view caption) {
  // Before the first text command there is no terminal window, and the caption is dropped.
  if (terminal_) win::SetWindowText(terminal_->hwnd(), caption);
}

void FolderBox::repaint_index() { win::InvalidateRect(hwnd_); }
// A question or the viewer asked in the middle of a text command gives the keyboard back to the
// terminal window, not to the disabled folder box that owns the dialogs.
int FolderBox::ask_multimedia() { return with_terminal_kept(ask_multimedia_box(hwnd_)); }
int FolderBox::ask_pgp() { return with_terminal_kept(ask_pgp_box(hwnd_)); }
int FolderBox::ask_pem() { return with_terminal_kept(ask_pem_box(hwnd_)); }
int FolderBox::view_with_mime_viewer(const std::string& file) {
  return with_terminal_kept(view_with_mime_viewer_program(hwnd_, file));
}
int FolderBox::compose_with_mime_composer(const std::string& file) {
  return with_terminal_kept(orv::compose_with_mime_composer(hwnd_, file));
}

int FolderBox::with_terminal_kept(int answer) {
  if (current_terminal_ != nullptr && win::IsWindowVisible(current_terminal_->hwnd()))
    win::SetActiveWindow(current_terminal_->hwnd());
  return answer;
}
void FolderBox::show_terminal_for(std::string_view title) {
  if (nesting_ == 0) show_terminal(title);
}
int FolderBox::enter_details(HeaderFields& fields) { return orv::enter_details(hwnd_, fields); }
int FolderBox::verify_send(HeaderFields& fields) { return orv::verify_send(hwnd_, fields); }

int FolderBox::ask_yes_no(std::string_view template_name, std::string_view /*question*/) {
  if (template_name == "DELBOX") return ask_delete_box(hwnd_);
  if (template_name == "RECBOX") return ask_received_box(hwnd_);
  if (template_name == "KEEPBOX") return ask_keep_box(hwnd_);
  return 'q';
}

win::HWND FolderBox::startup_dialog_owner() { return hwnd_; }

// The window system gives the terminal back before the program's last words are printed.
void FolderBox::program_ending(int /*code*/) {
  // An exit from inside a command (a folder read that fails half-way) ends the program without
  // unwinding: the meter box, maybe open, must go while the window system is still there, not
  // among the static destructors after it.
  set_meter_window(nullptr);
  meter_box_.reset();
  win::set_backend(nullptr);
}

int run_folder_box(Reader& reader, int argc, char** argv) {
  if (resources::register_program("winorv") < 0) return 1;
  return run_folder_box(reader, argc, argv, reader_main);
}

int run_folder_box(Reader& reader, int argc, char** argv, ReaderStart start) {
  std::vector<std::string> arguments(argv, argv + argc);
  FolderBox box(reader, std::move(arguments), start);
  if (box.hwnd() == 0) return 1;
  return win::run_message_loop();
}

}  // namespace orv
