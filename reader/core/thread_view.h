#pragma once
// The threads of the open folder while it is sorted by thread: the tree of each index position
// and which threads are collapsed to their first message.
//
// Positions are 0-based indexes into the open folder's headers. A thread occupies consecutive
// positions, its root first. The view holds only while the index keeps the order and the scan
// it was built for; any other sort or a new scan leaves it unused (threads_shown() is false)
// until the index is sorted by thread again, which keeps the threads of the same folder that
// were collapsed (known by the Message-ID of their first message).

#include <string>
#include <vector>

#include "reader/core/thread_view_state.h"

namespace orv {

struct Reader;

// Installs the links of a thread sort of the open folder that is about to become order
// `order_stamp`; threads collapsed before in the same folder are collapsed again.
void set_thread_view(Reader& reader, std::vector<ThreadLink> links, int order_stamp);
void clear_thread_view(Reader& reader);
bool threads_shown(const Reader& reader);

// The root of the thread holding `index`; `index` itself when no threads are shown.
int thread_root(const Reader& reader, int index);
// One past the last position of the thread holding `index`.
int thread_end(const Reader& reader, int index);
// Inside a collapsed thread and not its root.
bool hidden_in_thread(const Reader& reader, int index);
bool thread_collapsed(const Reader& reader, int index);
// Messages hidden in the collapsed thread whose root is `index` (0 when it is not collapsed).
int hidden_replies(const Reader& reader, int index);
// The root of the next or previous thread, the parent of `index`: -1 when there is none.
int next_thread(const Reader& reader, int index);
int previous_thread(const Reader& reader, int index);
int thread_parent(const Reader& reader, int index);
// Collapses or expands the thread holding `index`; returns true when it is now collapsed.
// A thread of one message does not collapse.
bool toggle_thread(Reader& reader, int index);
// Collapses every thread of more than one message, or expands them all.
void set_all_threads(Reader& reader, bool collapsed);
bool any_thread_collapsed(const Reader& reader);

// What the index shows before the subject of `index`: the tree, and for a collapsed thread
// the number of replies it hides ("[+3] "). Empty when no threads are shown.
std::string thread_decoration(const Reader& reader, int index, int most_columns);

}  // namespace orv
