#pragma once
// The reader's whole state for one program run: what start-up settled (switches, paths,
// options), the text screen, the open folder with its views, and what the pager and the save
// command carry from one command to the next. Start-up makes it; commands are passed it.

#include <ctime>
#include <string>

#include "reader/config/options.h"
#include "reader/core/folder_state.h"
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
};

// TRANSITIONAL: the one instance the old program-wide names still refer to, until every unit
// is passed its reader. To be removed with the last of those names.
Reader& shared_reader();

}  // namespace orv
