#pragma once
// The folder box (FOLDERBOX), the reader's main window: the Folders, Messages, Commands and
// Info lists and the quick buttons. It starts the reader once, turns every button, list choice
// and double click into one command key for dispatch_command, shows the terminal window around
// commands that draw on the character screen, and refreshes its lists after every command,
// reading new mail when the folder file has grown.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/meter.h"
#include "platform/win/win_types.h"
#include "reader/commands/reader_front_end.h"
#include "reader/core/message_header.h"
#include "reader/frontend/orv_terminal.h"

namespace orv {

struct Reader;

// Control identifiers of FOLDERBOX.
enum FolderBoxControl {
  COMMANDS_LIST = 401,
  FOLDERS_LIST = 402,
  MESSAGES_LIST = 403,
  INFO_LIST = 405,
  MAIL_BUTTON = 330,
  REPLY_BUTTON = 331,
  FORWARD_BUTTON = 334,
  DELETE_BUTTON = 335,
  SAVE_BUTTON = 410,
  QUIT_BUTTON = 100,
  ABOUT_COMMAND = 101,
  START_COMMAND = 111,
  // Posted by the Commands list's Delete and Undelete lines.
  DELETE_COMMAND = 315,
  UNDELETE_COMMAND = 313,
};

struct MessageSummary {
  std::string folder_name;
  int message_count = 0;
  int64_t folder_size = 0;
  MessageHeader* first = nullptr;  // linked through next_in_list, in index order
};

// The start-up of the reader: reader_main's shape.
using ReaderStart = int (*)(Reader& reader, int argc, char** argv, char** envp);

class FolderBox : public ReaderFrontEnd, public TerminalKeeper {
 public:
  // Creates the box, makes it the front end (it owns the dialogs), and posts the start-up
  // command, on which `start` runs once with the arguments. Templates must be registered.
  FolderBox(Reader& reader, std::vector<std::string> arguments, ReaderStart start);
  ~FolderBox() override;
  FolderBox(const FolderBox&) = delete;
  FolderBox& operator=(const FolderBox&) = delete;

  platform::win::HWND hwnd() const { return hwnd_; }
  OrvTerminal* terminal() const { return terminal_.get(); }
  const MessageSummary& summary() const { return summary_; }

  void after_command();

  // Where a window of the box lies (its client area; a control's place in the box).
  struct Place {
    platform::win::HWND hwnd;
    int x, y, width, height;
  };

  // FrontEnd.
  void screen_hook(std::string_view title, int code) override;
  void set_caption(std::string_view caption) override;
  void set_terminal_caption(std::string_view caption) override;
  void repaint_index() override;
  int ask_multimedia() override;
  int ask_pgp() override;
  int ask_pem() override;
  int view_with_mime_viewer(const std::string& file) override;
  void show_terminal_for(std::string_view title) override;
  int compose_with_mime_composer(const std::string& file) override;
  int enter_details(HeaderFields& fields) override;
  int verify_send(HeaderFields& fields) override;
  int ask_yes_no(std::string_view template_name, std::string_view question) override;
  platform::win::HWND startup_dialog_owner() override;
  void program_ending(int code) override;

  // TerminalKeeper: a key is asked for on the terminal; it comes up in front until the command
  // ends, the folder box disabled meanwhile, as for a command that announced its screen.
  void bring_terminal_forward() override;

 private:
  bool on_message(platform::win::UINT message, platform::win::WPARAM wparam,
                  platform::win::LPARAM lparam);
  void on_command(int id, int notification);
  void start();
  void fill_commands();
  void fill_folders();
  void fill_folder_names();
  std::filesystem::file_time_type folder_directory_stamp() const;
  void fill_messages();
  void link_records();
  void rebuild_summary();
  void select_current();
  void fit_to_screen();
  void fit_terminal();
  void open_folder(int position);
  void button_key(int key);
  void run_command_key(int key);
  // dispatch_command, with the terminal window brought up first for a text command that has
  // no screen hook of its own.
  void dispatch_key(int key);
  void show_terminal(std::string_view title);
  void make_terminal();
  // The command is over: the terminal goes, the folder box has the keyboard again.
  void end_text_screen();
  int with_terminal_kept(int answer);
  void info(std::string_view line);

  Reader& reader_;
  platform::win::HWND hwnd_ = 0;
  std::vector<std::string> arguments_;
  ReaderStart start_;
  std::vector<int> command_keys_;  // the Commands list's keys, line by line; empty until filled
  std::unique_ptr<MeterWindow> meter_box_;
  bool text_command_running_ = false;
  platform::win::UINT timer_ = 0;
  MessageSummary summary_;
  OrvTerminal* current_terminal_ = nullptr;
  std::unique_ptr<OrvTerminal> terminal_;
  int folder_index_ = 1;
  std::filesystem::file_time_type folders_stamp_{};
  std::vector<Place> template_places_;  // the box and its controls as the template has them
  // The order the records were last linked in (next_in_list), by scan and order counts.
  int linked_scan_ = -1;
  int linked_order_ = -1;
  // The index positions the Messages list shows, one a line, while threads are collapsed;
  // empty when it shows every message.
  std::vector<int> shown_positions_;
  int list_position(int line) const;      // the index position of a list line
  int line_of_position(int index) const;  // the list line showing an index position
  int index_columns_ = 80;  // the Messages list's lines: 80, and the columns the list has gained
  int nesting_ = 0;
  bool brought_forward_ = false;  // shown for a key read, not by the command's screen hook
  FrontEnd* previous_front_ = nullptr;
};

// Creates the folder box on `reader` and runs the program's message loop; returns its exit code.
int run_folder_box(Reader& reader, int argc, char** argv, ReaderStart start);
// The program's own: registers the reader's templates and starts with reader_main.
int run_folder_box(Reader& reader, int argc, char** argv);

}  // namespace orv
