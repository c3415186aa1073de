#pragma once
// The threads of the open folder while it is sorted by thread: the tree of each index position
// and which threads are collapsed to their first message.
//
// Positions are 0-based indexes into folder_state.headers. A thread occupies consecutive
// positions, its root first. The view holds only while the index keeps the order and the scan
// it was built for; any other sort or a new scan leaves it unused (threads_shown() is false)
// until the index is sorted by thread again, which keeps the threads of the same folder that
// were collapsed (known by the Message-ID of their first message).

#include <cstdint>
#include <string>
#include <vector>

#include "reader/core/threads.h"

namespace orv {

struct ThreadView {
  std::vector<ThreadLink> links;        // by position
  std::vector<uint8_t> collapsed;       // by position; set on the roots of collapsed threads
  int order_stamp = -1;                 // folder_state.order_changes it was built for
  int scan_stamp = -1;                  // folder_state.read_count it was built for
  std::string folder_name;              // the folder it was built for
  std::vector<uint64_t> collapsed_ids;  // Message-ID hashes of collapsed roots, sorted
};

extern ThreadView& thread_view;

// Installs the links of a thread sort of the open folder that is about to become order
// `order_stamp`; threads collapsed before in the same folder are collapsed again.
void set_thread_view(std::vector<ThreadLink> links, int order_stamp);
void clear_thread_view();
bool threads_shown();

// The root of the thread holding `index`; `index` itself when no threads are shown.
int thread_root(int index);
// One past the last position of the thread holding `index`.
int thread_end(int index);
// Inside a collapsed thread and not its root.
bool hidden_in_thread(int index);
bool thread_collapsed(int index);
// Messages hidden in the collapsed thread whose root is `index` (0 when it is not collapsed).
int hidden_replies(int index);
// The root of the next or previous thread, the parent of `index`: -1 when there is none.
int next_thread(int index);
int previous_thread(int index);
int thread_parent(int index);
// Collapses or expands the thread holding `index`; returns true when it is now collapsed.
// A thread of one message does not collapse.
bool toggle_thread(int index);
// Collapses every thread of more than one message, or expands them all.
void set_all_threads(bool collapsed);
bool any_thread_collapsed();

// What the index shows before the subject of `index`: the tree, and for a collapsed thread
// the number of replies it hides ("[+3] "). Empty when no threads are shown.
std::string thread_decoration(int index, int most_columns);

}  // namespace orv
