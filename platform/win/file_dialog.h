#pragma once
// File open and save dialogs, as modal dialogs of the templates FILEOPEN and FILESAVE.
//
// The filter is the string the programs pass: pairs of description and pattern separated by
// '|', ended by "||" (or the string's end), e.g. "Text files (*.txt)|*.txt|All|*.*||". A
// pattern may hold several wildcards separated by ';'. Matching ignores case.
//
// Controls, for drivers and scripts: edit 100 the file name, list 101 the files of the
// directory that match the chosen filter (directories shown as "[name]"), list 102 the filter
// descriptions, static 103 the directory, buttons IDOK ("&Open" or "&Save") and IDCANCEL.
// Double-clicking a file chooses it; a directory enters it. OK with a name that is a directory
// enters it; otherwise the name (relative to the directory shown) is the result.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/win_types.h"

namespace platform::win {

inline constexpr std::string_view file_open_template = "FILEOPEN";
inline constexpr std::string_view file_save_template = "FILESAVE";
constexpr int file_name_id = 100;
constexpr int file_list_id = 101;
constexpr int file_filter_id = 102;
constexpr int file_directory_id = 103;

struct OpenFileName {
  HWND owner = 0;
  std::string filter;
  int filter_index = 1;        // 1-based pair chosen at the start; the one chosen at the end
  std::string file;            // in: the name shown at the start; out: the chosen path
  std::size_t max_file = 255;  // longest name accepted; a longer one is refused by the dialog
  std::string initial_dir;     // empty: the current directory
  std::string title;           // empty: "Open" or "Save As"
  bool must_exist = false;     // open: refuse a name that does not exist
};

// True when the user chose a file (ofn.file holds its path), false when cancelled.
bool GetOpenFileName(OpenFileName& ofn);
bool GetSaveFileName(OpenFileName& ofn);

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};
// Splits a filter string into its pairs; a description without pattern gets "*".
std::vector<FileFilter> parse_file_filter(std::string_view filter);
// DOS-style wildcard match ('*', '?'), case-blind; "*.*" matches names without a dot too.
bool file_pattern_matches(std::string_view pattern, std::string_view name);

}  // namespace platform::win
