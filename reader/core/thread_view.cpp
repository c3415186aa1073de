#include "reader/core/thread_view.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/locale_charset.h"
#include "reader/core/folder_state.h"

namespace orv {

namespace {

bool in_range(int index) { return index >= 0 && size_t(index) < thread_view.links.size(); }

// Box-drawing characters only where the terminal's locale can show them.
bool utf8_terminal() {
  static const bool utf8 = [] {
    std::string cs = platform::text::locale_charset();
    for (char& c : cs)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return cs == "UTF-8" || cs == "UTF8";
  }();
  return utf8;
}

uint64_t root_id(int index) {
  return message_id_hash(folder_state.headers[size_t(index)]->message_id());
}

// The ids of the collapsed roots, after a change of what is collapsed.
void note_collapsed_ids() {
  std::vector<uint64_t>& ids = thread_view.collapsed_ids;
  ids.clear();
  for (size_t i = 0; i < thread_view.collapsed.size(); ++i) {
    if (!thread_view.collapsed[i]) continue;
    if (uint64_t id = root_id(int(i))) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
}

}  // namespace

void set_thread_view(std::vector<ThreadLink> links, int order_stamp) {
  const FolderState& f = folder_state;
  std::vector<uint64_t> kept;
  if (thread_view.folder_name == f.folder_name) kept.swap(thread_view.collapsed_ids);
  thread_view.collapsed.assign(links.size(), 0);
  thread_view.links = std::move(links);
  thread_view.order_stamp = order_stamp;
  thread_view.scan_stamp = f.read_count;
  thread_view.folder_name = f.folder_name;
  thread_view.collapsed_ids.clear();
  if (kept.empty() || thread_view.links.size() != size_t(f.message_count)) return;
  for (size_t i = 0; i < thread_view.links.size(); ++i) {
    const ThreadLink& l = thread_view.links[i];
    if (l.depth == 0 && l.thread_size > 1 &&
        std::binary_search(kept.begin(), kept.end(), root_id(int(i))))
      thread_view.collapsed[i] = 1;
  }
  note_collapsed_ids();
}

void clear_thread_view() {
  thread_view.links.clear();
  thread_view.links.shrink_to_fit();
  thread_view.collapsed.clear();
  thread_view.collapsed.shrink_to_fit();
  thread_view.order_stamp = -1;
  thread_view.scan_stamp = -1;
}

bool threads_shown() {
  const FolderState& f = folder_state;
  return thread_view.order_stamp == f.order_changes && thread_view.scan_stamp == f.read_count &&
         f.message_count > 0 && thread_view.links.size() == size_t(f.message_count) &&
         thread_view.folder_name == f.folder_name;
}

int thread_root(int index) {
  if (!threads_shown() || !in_range(index)) return index;
  return thread_view.links[size_t(index)].root;
}

int thread_end(int index) {
  if (!threads_shown() || !in_range(index)) return index + 1;
  int root = thread_view.links[size_t(index)].root;
  return root + thread_view.links[size_t(root)].thread_size;
}

bool thread_collapsed(int index) {
  if (!threads_shown() || !in_range(index)) return false;
  return thread_view.collapsed[size_t(thread_view.links[size_t(index)].root)] != 0;
}

bool hidden_in_thread(int index) {
  return thread_collapsed(index) && thread_view.links[size_t(index)].depth > 0;
}

int hidden_replies(int index) {
  if (!thread_collapsed(index) || thread_view.links[size_t(index)].depth > 0) return 0;
  return thread_view.links[size_t(index)].thread_size - 1;
}

int next_thread(int index) {
  if (!threads_shown() || !in_range(index)) return -1;
  int next = thread_end(index);
  return next < int(thread_view.links.size()) ? next : -1;
}

int previous_thread(int index) {
  if (!threads_shown() || !in_range(index)) return -1;
  int root = thread_view.links[size_t(index)].root;
  return root > 0 ? thread_view.links[size_t(root - 1)].root : -1;
}

int thread_parent(int index) {
  if (!threads_shown() || !in_range(index)) return -1;
  return thread_view.links[size_t(index)].parent;
}

bool toggle_thread(int index) {
  if (!threads_shown() || !in_range(index)) return false;
  int root = thread_view.links[size_t(index)].root;
  uint8_t& c = thread_view.collapsed[size_t(root)];
  c = (c == 0 && thread_view.links[size_t(root)].thread_size > 1) ? 1 : 0;
  note_collapsed_ids();
  return c != 0;
}

void set_all_threads(bool collapsed) {
  if (!threads_shown()) return;
  for (size_t i = 0; i < thread_view.links.size(); ++i) {
    const ThreadLink& l = thread_view.links[i];
    thread_view.collapsed[i] = collapsed && l.depth == 0 && l.thread_size > 1;
  }
  note_collapsed_ids();
}

bool any_thread_collapsed() {
  if (!threads_shown()) return false;
  return std::find(thread_view.collapsed.begin(), thread_view.collapsed.end(), 1) !=
         thread_view.collapsed.end();
}

std::string thread_decoration(int index, int most_columns) {
  if (!threads_shown() || !in_range(index)) return {};
  std::string out = tree_prefix(thread_view.links, index, utf8_terminal(), most_columns);
  if (int hidden = hidden_replies(index)) {
    char count[24];
    std::snprintf(count, sizeof count, "[+%d] ", hidden);
    out += count;
  }
  return out;
}

}  // namespace orv
