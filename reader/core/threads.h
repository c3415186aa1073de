#pragma once
// Conversations: messages linked into trees by Message-ID, References and In-Reply-To, in the
// way of Jamie Zawinski's threading algorithm for mail: ids that are referred to but not in the
// folder still link their replies (as empty containers), a reference that would make a loop is
// cut there, and a reply that carries no references (only its Re: or Fwd: says so) joins the
// thread of its subject without those prefixes.
//
// The index record keeps only hashes of the last two referenced ids (MessageHeader::
// references), which is what the tree needs: the parent, and the grandparent to bridge a parent
// missing from the folder.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/core/message_header.h"

namespace orv {

// 64-bit hash of a message id: the text between its first '<' and the '>' after it (the whole
// trimmed text when it has no angle brackets); 0 when there is no id ("<no.id>" or empty).
uint64_t message_id_hash(std::string_view id);

// Gathers the ids of a References or In-Reply-To value fed in pieces (a folded header, a line
// read in parts), keeping the hashes of the last kept_references ids, oldest first.
class ReferenceCollector {
 public:
  void reset();
  void feed(std::string_view text);
  // The kept ids, oldest first, moved to the front; 0 fills the unused slots.
  std::array<uint64_t, kept_references> ids() const;
  bool any() const { return count_ > 0; }

 private:
  std::array<uint64_t, kept_references> ring_{};
  size_t count_ = 0;      // ids seen
  bool in_id_ = false;    // between '<' and '>'
  uint64_t hash_ = 0;     // of the id being read
  size_t id_length_ = 0;  // of the id being read
};

// One message's place in thread order.
struct ThreadLink {
  int32_t parent = -1;      // position of the parent (0-based, in thread order); -1 for a root
  int32_t root = 0;         // position of its thread's root
  int32_t thread_size = 1;  // messages in the thread; kept on the root
  uint32_t depth = 0;       // 0 for a root
  bool last_child = true;   // no later sibling below the same parent
};

struct ThreadOrder {
  std::vector<int32_t> order;     // order[position] = index into the messages given
  std::vector<ThreadLink> links;  // links[position]
};

// Threads `messages`. Threads come oldest first (by their newest message), or newest first when
// `newest_first`; inside a thread replies follow their parent, oldest first.
ThreadOrder thread_messages(const std::vector<const MessageHeader*>& messages, bool newest_first);

// The tree drawn before a subject: "├─>", "└─>", "│ " in UTF-8, "|->", "`->", "| " otherwise;
// empty for a root. At most `most_columns` columns: the deepest replies keep their arrow and
// lose the outer rails.
std::string tree_prefix(const std::vector<ThreadLink>& links, int position, bool utf8,
                        int most_columns);

}  // namespace orv
