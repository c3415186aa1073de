/*
 * Runs the open and save dialogs on one shared procedure and one state object that lives as long
 * as the modal call. The filter string is split first, then a template is built, and WM_INITDIALOG
 * fills the controls and reads the starting directory. From then on list clicks, filter changes
 * and OK lead either to a refill of the file list or to accept_name, which alone writes the result
 * into the caller's structure. A cancelled dialog therefore leaves that structure as it was. The
 * list box and line_is_directory are filled together and must stay in step, line for line.
 */
#include "platform/win/file_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/win/detail/model.h"
#include "platform/win/dialog.h"
#include "platform/win/dialog_template.h"
#include "platform/win/message_box.h"
#include "platform/win/window.h"

namespace platform::win {

namespace fs = std::filesystem;

std::vector<FileFilter> parse_file_filter(std::string_view filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The <= lets the loop run once more when the string ends in a bar, giving a last empty part.
  // "A|*.a||" becomes "A", "*.a", "", "", and the empty description at index 2 ends the pairs
  // below. An empty filter gives one empty part and so no filters.
  while (start <= filter.size()) {
    std::size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) bar = filter.size();
    parts.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileFilter> filters;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // "||" ends the list
    FileFilter f;
    f.description = parts[i];
    std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string();
    std::size_t from = 0;
    while (from <= patterns.size()) {
      std::size_t semi = patterns.find(';', from);
      if (semi == std::string::npos) semi = patterns.size();
      std::string p = patterns.substr(from, semi - from);
      // For a pattern of blanks only, find_first_not_of returns npos and the erase clears the
      // whole string, so the pattern is then dropped as empty.
      p.erase(0, p.find_first_not_of(' '));
      while (!p.empty() && p.back() == ' ') p.pop_back();
      if (!p.empty()) f.patterns.push_back(p);
      from = semi + 1;
    }
    if (f.patterns.empty()) f.patterns.push_back("*");
    filters.push_back(std::move(f));
  }
  return filters;
}

namespace {

// Greedy match with one point of return: star is the last '*' seen and mark the place in the name
// where its run ends. On a mismatch the star swallows one more character and matching resumes just
// after it. "*.txt" on "a.txt.txt" first matches up to index 5, finds the pattern used up, and
// retries from index 2 on until the second ".txt" ends the name. Earlier stars never need another
// try, so no recursion is needed.
bool match_from(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || std::tolower(static_cast<unsigned char>(p[pi])) ==
                                              std::tolower(static_cast<unsigned char>(n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool file_pattern_matches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // "name.*" also matches "name" without an extension, as on DOS.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return match_from(pattern.substr(0, pattern.size() - 2), name);
  }
  return match_from(pattern, name);
}

namespace {

struct FileDialogState {
  OpenFileName* ofn = nullptr;
  bool save = false;
  std::vector<FileFilter> filters;
  fs::path directory;
  // Entry i belongs to line i of the file list. The brackets in the text cannot tell the two kinds
  // apart, since a file may itself be called "[x]".
  std::vector<bool> line_is_directory;
};

DialogTemplate build_template(bool save, const std::string& title) {
  DialogTemplate t;
  t.name = std::string(save ? file_save_template : file_open_template);
  t.caption = !title.empty() ? title : save ? "Save As" : "Open";
  t.width = 60;
  t.height = 18;
  auto add = [&](ControlKind kind, int id, int x, int y, int w, int h, std::string text,
                 unsigned s = 0) {
    ControlTemplate c;
    c.kind = kind;
    c.id = id;
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    c.text = std::move(text);
    c.style = s;
    t.controls.push_back(c);
  };
  add(ControlKind::static_text, -1, 2, 1, 11, 1, "File &name:");
  add(ControlKind::edit, file_name_id, 14, 1, 44, 1, "");
  add(ControlKind::static_text, -1, 2, 2, 11, 1, "Directory:");
  add(ControlKind::static_text, file_directory_id, 14, 2, 44, 1, "");
  // This list must not get the sorted style: fill_files relies on lines staying in the order they
  // are added, or line_is_directory would describe the wrong lines.
  add(ControlKind::list_box, file_list_id, 2, 4, 56, 8, "", style::hscroll);
  add(ControlKind::static_text, -1, 2, 12, 24, 1, "List files of &type:");
  add(ControlKind::list_box, file_filter_id, 2, 13, 40, 3, "");
  add(ControlKind::push_button, IDOK, 46, 13, 12, 1, save ? "&Save" : "&Open",
      style::default_button);
  add(ControlKind::push_button, IDCANCEL, 46, 15, 12, 1, "Cancel");
  return t;
}

// Null means no usable selection, for instance when the filter string was empty; fill_files then
// shows every file. The pointer refers into st.filters and holds only while that vector is
// unchanged.
const FileFilter* chosen_filter(HWND dialog, const FileDialogState& st) {
  int i = list_selection(dialog, file_filter_id);
  if (i < 0 || i >= static_cast<int>(st.filters.size())) return nullptr;
  return &st.filters[i];
}

void fill_files(HWND dialog, FileDialogState& st) {
  list_reset(dialog, file_list_id);
  st.line_is_directory.clear();
  SetDlgItemText(dialog, file_directory_id, st.directory.string());
  std::vector<std::string> dirs, files;
  std::error_code ec;
  const FileFilter* filter = chosen_filter(dialog, st);
  // The error_code forms keep a directory that cannot be read from throwing. An error ends the
  // loop, and the names gathered so far are still shown.
  for (fs::directory_iterator it(st.directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // A separate error code, so that one entry whose type cannot be read does not end the whole
    // listing; such an entry is treated as a file.
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      dirs.push_back(name);
      continue;
    }
    bool matches = !filter;
    if (filter) {
      for (const auto& p : filter->patterns) matches = matches || file_pattern_matches(p, name);
    }
    if (matches) files.push_back(name);
  }
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  // The root needs its own test because "/" has a parent path, namely itself; without it the root
  // would offer a "[..]" that leads nowhere.
  if (st.directory.has_parent_path() && st.directory != st.directory.root_path()) {
    list_add(dialog, file_list_id, "[..]");
    st.line_is_directory.push_back(true);
  }
  for (const auto& d : dirs) {
    list_add(dialog, file_list_id, "[" + d + "]");
    st.line_is_directory.push_back(true);
  }
  for (const auto& f : files) {
    list_add(dialog, file_list_id, f);
    st.line_is_directory.push_back(false);
  }
}

std::string line_name(const std::string& line, bool is_directory) {
  // Strips the brackets fill_files put on: "[src]" has 5 characters, so substr(1, 3) gives "src".
  return is_directory ? line.substr(1, line.size() - 2) : line;
}

void enter_directory(HWND dialog, FileDialogState& st, const fs::path& dir) {
  std::error_code ec;
  // Resolving links and ".." matters for "[..]": parent_path() merely drops the last component and
  // would turn "/a/b/.." into "/a/b" rather than "/". On failure the path is used as given.
  fs::path canonical = fs::weakly_canonical(dir, ec);
  st.directory = ec ? dir : canonical;
  fill_files(dialog, st);
}

// OK pressed or a file chosen: true when the dialog can end with it.
bool accept_name(HWND dialog, FileDialogState& st, const std::string& name) {
  if (name.empty()) return false;
  if (name.size() > st.ofn->max_file) {
    MessageBox(dialog, name + "\nThe file name is too long.", "File", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  fs::path path(name);
  if (path.is_relative()) path = st.directory / path;
  std::error_code ec;
  // Tested before must_exist and before any result is stored, so a directory name only navigates,
  // in the save dialog too. The name is cleared so that the next OK does not enter it again.
  if (fs::is_directory(path, ec)) {
    enter_directory(dialog, st, path);
    SetDlgItemText(dialog, file_name_id, "");
    return false;
  }
  if (!st.save && st.ofn->must_exist && !fs::exists(path, ec)) {
    MessageBox(dialog, path.string() + "\nFile not found.", "Open", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Reached only when the name is accepted. Normalizing works on the text alone: "/a/b/../c.txt"
  // becomes "/a/c.txt".
  st.ofn->file = path.lexically_normal().string();
  int filter = list_selection(dialog, file_filter_id);
  st.ofn->filter_index = filter >= 0 ? filter + 1 : st.ofn->filter_index;
  return true;
}

bool file_dialog_proc(FileDialogState& st, HWND dialog, UINT message, WPARAM wparam) {
  switch (message) {
    case WM_INITDIALOG: {
      edit_limit_text(dialog, file_name_id, static_cast<int>(st.ofn->max_file));
      for (const auto& f : st.filters) list_add(dialog, file_filter_id, f.description);
      // Brings the 1-based index into range: with 3 filters, 5 becomes 2 and 0 becomes 0. The
      // inner max keeps the upper bound from being -1 when there are no filters, as clamp needs
      // low <= high.
      int index = std::clamp(st.ofn->filter_index - 1, 0,
                             std::max(0, static_cast<int>(st.filters.size()) - 1));
      // Must come before enter_directory, because fill_files reads the filter from this list's
      // selection.
      if (!st.filters.empty()) list_select(dialog, file_filter_id, index);
      SetDlgItemText(dialog, file_name_id, st.ofn->file);
      std::error_code ec;
      st.directory =
          st.ofn->initial_dir.empty() ? fs::current_path(ec) : fs::path(st.ofn->initial_dir);
      enter_directory(dialog, st, st.directory);
      SetFocus(GetDlgItem(dialog, file_name_id));
      return true;
    }
    case WM_COMMAND: {
      int id = command_id(wparam);
      int code = command_notification(wparam);
      if (id == IDOK && code == BN_CLICKED) {
        if (accept_name(dialog, st, GetDlgItemText(dialog, file_name_id))) EndDialog(dialog, IDOK);
        return true;
      }
      if (id == IDCANCEL && code == BN_CLICKED) {
        EndDialog(dialog, IDCANCEL);
        return true;
      }
      if (id == file_filter_id && code == LBN_SELCHANGE) {
        fill_files(dialog, st);
        return true;
      }
      if (id == file_list_id && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        int line = list_selection(dialog, file_list_id);
        if (line < 0 || line >= static_cast<int>(st.line_is_directory.size())) return true;
        bool is_dir = st.line_is_directory[line];
        // The text is a copy, so it stays valid when enter_directory empties and refills the list.
        std::string name = line_name(list_text(dialog, file_list_id, line), is_dir);
        if (code == LBN_SELCHANGE) {
          if (!is_dir) SetDlgItemText(dialog, file_name_id, name);
        } else if (is_dir) {
          enter_directory(dialog, st,
                          name == ".." ? st.directory.parent_path() : st.directory / name);
        } else if (accept_name(dialog, st, name)) {
          EndDialog(dialog, IDOK);
        }
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

bool run_file_dialog(OpenFileName& ofn, bool save) {
  // Copies of the procedure share this one state through the pointer. It holds the address of ofn,
  // which is sound because the modal call below returns before ofn can go away.
  auto st = std::make_shared<FileDialogState>();
  st->ofn = &ofn;
  st->save = save;
  st->filters = parse_file_filter(ofn.filter);
  DialogTemplate t = build_template(save, ofn.title);
  auto proc = [st](HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    return file_dialog_proc(*st, dialog, message, wparam);
  };
  return detail::dialog_box_from(t, ofn.owner, proc, 0) == IDOK;
}

}  // namespace

bool GetOpenFileName(OpenFileName& ofn) { return run_file_dialog(ofn, false); }
bool GetSaveFileName(OpenFileName& ofn) { return run_file_dialog(ofn, true); }

}  // namespace platform::win
