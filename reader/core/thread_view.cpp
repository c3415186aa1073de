/*
 * Keeps which threads of the open folder are collapsed and answers the index's questions about
 * thread positions. set_thread_view() installs the links of a thread sort, and threads_shown()
 * then compares the stored stamps, size and folder name with the folder as it is now. The queries
 * and toggles go through that check first, so a stale view acts as if there were no threads.
 * Collapse flags sit at root positions, so a reply is looked up through its link's root. Each
 * change of the flags also rewrites the Message-ID hashes that carry them over to the next sort.
 */
#include "reader/core/thread_view.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/locale_charset.h"
#include "reader/core/folder_state.h"
#include "reader/core/reader.h"

namespace orv {

namespace {

bool in_range(const Reader& reader, int index) {
  return index >= 0 && size_t(index) < reader.thread_view.links.size();
}

// Box-drawing characters only where the terminal's locale can show them.
bool utf8_terminal() {
  // Worked out once, on the first call; a later change of locale is not noticed.
  static const bool utf8 = [] {
    std::string cs = platform::text::locale_charset();
    for (char& c : cs)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return cs == "UTF-8" || cs == "UTF8";
  }();
  return utf8;
}

uint64_t root_id(Reader& reader, int index) {
  return message_id_hash(reader.folder.headers[size_t(index)]->message_id());
}

// The ids of the collapsed roots, after a change of what is collapsed.
void note_collapsed_ids(Reader& reader) {
  std::vector<uint64_t>& ids = reader.thread_view.collapsed_ids;
  ids.clear();
  for (size_t i = 0; i < reader.thread_view.collapsed.size(); ++i) {
    if (!reader.thread_view.collapsed[i]) continue;
    // A root without a usable Message-ID hashes to 0 and is left out, so its thread comes back
    // expanded after the next sort.
    if (uint64_t id = root_id(reader, int(i))) ids.push_back(id);
  }
  // set_thread_view() searches these with binary_search, which needs them sorted.
  std::sort(ids.begin(), ids.end());
}

}  // namespace

void set_thread_view(Reader& reader, std::vector<ThreadLink> links, int order_stamp) {
  const FolderState& f = reader.folder;
  std::vector<uint64_t> kept;
  // Must come before folder_name is overwritten below; for another folder `kept` stays empty and
  // nothing is collapsed again.
  if (reader.thread_view.folder_name == f.folder_name) kept.swap(reader.thread_view.collapsed_ids);
  reader.thread_view.collapsed.assign(links.size(), 0);
  reader.thread_view.links = std::move(links);
  reader.thread_view.order_stamp = order_stamp;
  reader.thread_view.scan_stamp = f.read_count;
  reader.thread_view.folder_name = f.folder_name;
  reader.thread_view.collapsed_ids.clear();
  // root_id() reads headers by position, so the headers must already stand in the order of
  // `links`, one for each link.
  if (kept.empty() || reader.thread_view.links.size() != size_t(f.message_count)) return;
  for (size_t i = 0; i < reader.thread_view.links.size(); ++i) {
    const ThreadLink& l = reader.thread_view.links[i];
    if (l.depth == 0 && l.thread_size > 1 &&
        std::binary_search(kept.begin(), kept.end(), root_id(reader, int(i))))
      reader.thread_view.collapsed[i] = 1;
  }
  // Drops the ids of threads that are gone or have shrunk to one message.
  note_collapsed_ids(reader);
}

// folder_name and collapsed_ids stay, so a later thread sort of the same folder can still collapse
// the same threads.
void clear_thread_view(Reader& reader) {
  reader.thread_view.links.clear();
  reader.thread_view.links.shrink_to_fit();
  reader.thread_view.collapsed.clear();
  reader.thread_view.collapsed.shrink_to_fit();
  reader.thread_view.order_stamp = -1;
  reader.thread_view.scan_stamp = -1;
}

bool threads_shown(const Reader& reader) {
  const FolderState& f = reader.folder;
  return reader.thread_view.order_stamp == f.order_changes &&
         reader.thread_view.scan_stamp == f.read_count && f.message_count > 0 &&
         reader.thread_view.links.size() == size_t(f.message_count) &&
         reader.thread_view.folder_name == f.folder_name;
}

int thread_root(const Reader& reader, int index) {
  if (!threads_shown(reader) || !in_range(reader, index)) return index;
  return reader.thread_view.links[size_t(index)].root;
}

int thread_end(const Reader& reader, int index) {
  if (!threads_shown(reader) || !in_range(reader, index)) return index + 1;
  int root = reader.thread_view.links[size_t(index)].root;
  // Only the root's link holds the size of the whole thread: root 4 with thread_size 3 gives 7.
  return root + reader.thread_view.links[size_t(root)].thread_size;
}

bool thread_collapsed(const Reader& reader, int index) {
  if (!threads_shown(reader) || !in_range(reader, index)) return false;
  return reader.thread_view.collapsed[size_t(reader.thread_view.links[size_t(index)].root)] != 0;
}

bool hidden_in_thread(const Reader& reader, int index) {
  // The link is read only after thread_collapsed() has returned true, which proves the index in
  // range.
  return thread_collapsed(reader, index) && reader.thread_view.links[size_t(index)].depth > 0;
}

int hidden_replies(const Reader& reader, int index) {
  if (!thread_collapsed(reader, index) || reader.thread_view.links[size_t(index)].depth > 0)
    return 0;
  return reader.thread_view.links[size_t(index)].thread_size - 1;
}

int next_thread(const Reader& reader, int index) {
  if (!threads_shown(reader) || !in_range(reader, index)) return -1;
  int next = thread_end(reader, index);
  return next < int(reader.thread_view.links.size()) ? next : -1;
}

int previous_thread(const Reader& reader, int index) {
  if (!threads_shown(reader) || !in_range(reader, index)) return -1;
  int root = reader.thread_view.links[size_t(index)].root;
  // The position before a root is the last of the thread before it, so its link names the root
  // wanted.
  return root > 0 ? reader.thread_view.links[size_t(root - 1)].root : -1;
}

int thread_parent(const Reader& reader, int index) {
  if (!threads_shown(reader) || !in_range(reader, index)) return -1;
  return reader.thread_view.links[size_t(index)].parent;
}

bool toggle_thread(Reader& reader, int index) {
  if (!threads_shown(reader) || !in_range(reader, index)) return false;
  int root = reader.thread_view.links[size_t(index)].root;
  uint8_t& c = reader.thread_view.collapsed[size_t(root)];
  c = (c == 0 && reader.thread_view.links[size_t(root)].thread_size > 1) ? 1 : 0;
  note_collapsed_ids(reader);
  return c != 0;
}

void set_all_threads(Reader& reader, bool collapsed) {
  if (!threads_shown(reader)) return;
  for (size_t i = 0; i < reader.thread_view.links.size(); ++i) {
    const ThreadLink& l = reader.thread_view.links[i];
    // Written for every position, so replies always get 0.
    reader.thread_view.collapsed[i] = collapsed && l.depth == 0 && l.thread_size > 1;
  }
  note_collapsed_ids(reader);
}

bool any_thread_collapsed(const Reader& reader) {
  if (!threads_shown(reader)) return false;
  return std::find(reader.thread_view.collapsed.begin(), reader.thread_view.collapsed.end(), 1) !=
         reader.thread_view.collapsed.end();
}

std::string thread_decoration(const Reader& reader, int index, int most_columns) {
  if (!threads_shown(reader) || !in_range(reader, index)) return {};
  std::string out = tree_prefix(reader.thread_view.links, index, utf8_terminal(), most_columns);
  // Only a collapsed root gets a count, and a root has no tree prefix; `most_columns` limits the
  // tree alone.
  if (int hidden = hidden_replies(reader, index)) {
    char count[24];
    std::snprintf(count, sizeof count, "[+%d] ", hidden);
    out += count;
  }
  return out;
}

}  // namespace orv
