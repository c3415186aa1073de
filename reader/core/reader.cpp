#include "reader/core/reader.h"

#include "reader/screen/colours.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"
#include "reader/screen/screen_size.h"

namespace orv {

namespace {
Reader the_shared_reader;
}  // namespace

Reader& shared_reader() { return the_shared_reader; }
TextScreen& shared_text_screen() { return the_shared_reader.screen; }

FrontEnd& front_end() { return the_shared_reader.front_end(); }

FrontEnd* set_front_end(FrontEnd* front) {
  FrontEnd* previous = the_shared_reader.front;
  the_shared_reader.front = front;
  return previous;
}

// TRANSITIONAL: the old names, bound to the members of the shared reader (constant
// initialization: a reference to a member of a static object needs no code at start-up). The
// headers that declare the core's names are not included here: their units include this one.
StartupFlags& startup_flags = the_shared_reader.startup_flags;
ReaderPaths& reader_paths = the_shared_reader.paths;
Options& options = the_shared_reader.options;
int& task_number = the_shared_reader.task_number;
std::string& version_string = the_shared_reader.version_string;
std::time_t& last_pop_check = the_shared_reader.last_pop_check;
int& pop_interval = the_shared_reader.pop_interval;
std::string& index_pointer_start = the_shared_reader.index_pointer_start;
std::string& index_pointer_end = the_shared_reader.index_pointer_end;
bool& has_standout = the_shared_reader.has_standout;
TerminalCaps& terminal_caps = the_shared_reader.screen.caps;
CursorKeys& cursor_keys = the_shared_reader.screen.cursor_keys;
ScreenState& screen_state = the_shared_reader.screen.state;
int& LINES = the_shared_reader.screen.lines;
int& COLUMNS = the_shared_reader.screen.columns;
ColourRoles& colour_roles = the_shared_reader.screen.colours;
std::string& error_text = the_shared_reader.screen.error_text;
int& headers_per_page = the_shared_reader.headers_per_page;
FolderState& folder_state = the_shared_reader.folder;
ThreadView& thread_view = the_shared_reader.thread_view;
ParallelScanSettings& parallel_scan_settings = the_shared_reader.scan_settings;
int& last_scan_parts = the_shared_reader.last_scan_parts;
PagerState& pager_state = the_shared_reader.pager;
SaveTarget& save_target = the_shared_reader.save_target;

}  // namespace orv
