#pragma once
// The reader's whole state for one program run: what start-up settled (switches, paths,
// options), the text screen, the open folder with its views, and what the pager and the save
// command carry from one command to the next. Start-up makes it; commands are passed it.

#include <cstddef>
#include <ctime>
#include <set>
#include <string>

#include "common/message_scrambler.h"
#include "reader/config/options.h"
#include "reader/core/alias_database.h"
#include "reader/core/compose_headers.h"
#include "reader/core/environment.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/pager_state.h"
#include "reader/core/parallel_scan.h"
#include "reader/core/reader_state.h"
#include "reader/core/save_target.h"
#include "reader/core/thread_view_state.h"
#include "reader/screen/text_screen.h"

namespace orv {

struct Reader {
  // Settled at start-up.
  StartupFlags startup_flags;
  ReaderPaths paths;
  Options options;
  int task_number = 0;  // names the run's "snd" temp file
  std::string version_string = std::string(version_name) + " PL0";
  std::time_t last_pop_check = 0;  // when start-up last checked POP mail
  int pop_interval = 0;            // from POPTIME; 0 when unset
  // The index pointer: "->" with -a, else the standout sequences (has_standout set).
  std::string index_pointer_start = "->";
  std::string index_pointer_end;
  bool has_standout = false;

  TextScreen screen;
  int headers_per_page = 25;  // lines per index page

  FolderState folder;
  ThreadView thread_view;
  ParallelScanSettings scan_settings;
  int last_scan_parts = 1;  // parts the last full scan was read in
  PagerState pager;
  SaveTarget save_target;

  // Kept by the message operations from one command to the next: the last pattern of the tag,
  // delete and undelete by pattern, of the sender and subject search and of the whole-text
  // search; the POP password typed this session (never logged or written anywhere); and the
  // answer last typed for the options editor's POP interval.
  std::string last_mark_pattern;
  std::string last_header_pattern;
  std::string last_text_pattern;
  std::string pop_password;
  std::string poptime_answer = "0";

  // Composing, from one composition to the next: the header texts (a form reply starts from
  // them), whether the last one kept its message file for recall, the alias database as last
  // read, and the count naming bounce's files.
  ComposeHeaders compose_headers;
  bool message_kept = false;
  AliasDatabase aliases;
  int bounce_file_count = 0;

  // Start-up and the windows: the environment the program was started with (read instead of
  // the process's own), and the front end the reader reports to (not owned; null: none, the
  // defaults of FrontEnd answer).
  Environment environment;
  FrontEnd* front = nullptr;
  FrontEnd& front_end() const { return front != nullptr ? *front : no_front_end(); }
  // The message scrambler's machine: set up from the key last asked for, stepping on as
  // "[encode]" lines are scrambled or unscrambled.
  CipherState cipher;

  // The run's own bookkeeping: the temporary files it made, by the names it made them under
  // (the exits remove these and no other), and the bytes dosmalloc has handed out and dosfree
  // not yet taken back.
  std::set<std::string> temp_files_made;
  size_t allocated_bytes = 0;
};

}  // namespace orv
