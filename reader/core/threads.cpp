#include "reader/core/threads.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "platform/text/ascii_case.h"

namespace orv {

namespace {

constexpr uint64_t fnv_offset = 14695981039346656037ull;
constexpr uint64_t fnv_prime = 1099511628211ull;
// Longer ids are hashed on their first characters only (RFC 5322 lines stop at 998).
constexpr size_t id_length_limit = 998;

uint64_t fnv(uint64_t h, char c) { return (h ^ static_cast<unsigned char>(c)) * fnv_prime; }
uint64_t nonzero(uint64_t h) { return h == 0 ? 1 : h; }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The subject that replies and forwards share: without leading "Re:", "Fwd:", "Fw:" (any case,
// "Re[2]:" too) and blanks, lower-cased. `was_reply` tells whether a prefix was taken off.
std::string base_subject(std::string_view subject, bool& was_reply) {
  std::string s = platform::text::ascii_lower(subject);
  std::string_view v = s;
  was_reply = false;
  for (;;) {
    while (!v.empty() && blank(v.front())) v.remove_prefix(1);
    size_t word = 0;
    if (v.starts_with("re")) {
      word = 2;
    } else if (v.starts_with("fwd")) {
      word = 3;
    } else if (v.starts_with("fw")) {
      word = 2;
    } else {
      break;
    }
    size_t i = word;
    if (i < v.size() && v[i] == '[') {
      while (i < v.size() && v[i] != ']') ++i;
      if (i < v.size()) ++i;
    }
    while (i < v.size() && blank(v[i])) ++i;
    if (i >= v.size() || v[i] != ':') break;
    v.remove_prefix(i + 1);
    was_reply = true;
  }
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  return std::string(v);
}

bool has_references(const MessageHeader& m) {
  for (uint64_t r : m.references)
    if (r != 0) return true;
  return false;
}

// A node of the id table: a message, or an id that messages refer to (empty).
struct Container {
  int32_t message = -1;  // index into the messages, -1 when empty
  int32_t parent = -1;
  int32_t children = 0;  // how many name this one as parent
};

}  // namespace

uint64_t message_id_hash(std::string_view id) {
  size_t open = id.find('<');
  if (open != std::string_view::npos) {
    size_t close = id.find('>', open + 1);
    id = id.substr(open + 1,
                   close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  } else {
    while (!id.empty() && blank(id.front())) id.remove_prefix(1);
    while (!id.empty() && blank(id.back())) id.remove_suffix(1);
  }
  if (id.empty() || id == "no.id") return 0;
  uint64_t h = fnv_offset;
  for (char c : id.substr(0, id_length_limit)) h = fnv(h, c);
  return nonzero(h);
}

void ReferenceCollector::reset() { *this = ReferenceCollector(); }

void ReferenceCollector::feed(std::string_view text) {
  for (char c : text) {
    if (c == '<') {
      in_id_ = true;
      hash_ = fnv_offset;
      id_length_ = 0;
    } else if (c == '>' && in_id_) {
      in_id_ = false;
      if (id_length_ == 0) continue;
      ring_[count_ % kept_references] = nonzero(hash_);
      ++count_;
    } else if (in_id_ && !blank(c)) {
      // Folding may split an id; the blanks it adds are no part of it.
      if (id_length_ < id_length_limit) hash_ = fnv(hash_, c);
      ++id_length_;
    }
  }
}

std::array<uint64_t, kept_references> ReferenceCollector::ids() const {
  std::array<uint64_t, kept_references> out{};
  size_t n = std::min(count_, kept_references);
  for (size_t i = 0; i < n; ++i) out[i] = ring_[(count_ - n + i) % kept_references];
  return out;
}

namespace {

using Messages = std::vector<const MessageHeader*>;

// Sent first: the earlier date, then the earlier place in the folder.
bool sent_earlier(const Messages& messages, int32_t a, int32_t b) {
  const MessageHeader& x = *messages[size_t(a)];
  const MessageHeader& y = *messages[size_t(b)];
  return x.time_sent != y.time_sent ? x.time_sent < y.time_sent : x.index_number < y.index_number;
}

// The containers of the id table: one for each message and each id its references name.
class Containers {
 public:
  explicit Containers(size_t messages) {
    all.reserve(messages * 2);
    table_.reserve(messages * 2);
  }
  int32_t fresh() {
    all.emplace_back();
    return static_cast<int32_t>(all.size() - 1);
  }
  int32_t of_id(uint64_t id) {
    auto [it, made] = table_.try_emplace(id, static_cast<int32_t>(all.size()));
    if (made) all.emplace_back();
    return it->second;
  }
  // Whether `a` is `x` or one of its ancestors. Only a container with children can be
  // anyone's ancestor, which keeps the walk off the common path.
  bool above_or_same(int32_t a, int32_t x) const {
    if (a == x) return true;
    if (all[size_t(a)].children == 0) return false;
    for (int32_t p = all[size_t(x)].parent; p >= 0; p = all[size_t(p)].parent)
      if (p == a) return true;
    return false;
  }
  void set_parent(int32_t child, int32_t parent) {
    if (all[size_t(child)].parent >= 0) --all[size_t(all[size_t(child)].parent)].children;
    all[size_t(child)].parent = parent;
    if (parent >= 0) ++all[size_t(parent)].children;
  }

  std::vector<Container> all;
  std::vector<int32_t> of_message;  // the container of each message

 private:
  std::unordered_map<uint64_t, int32_t> table_;
};

// 1. The id table: each message in its container, each References chain linked
// parent -> child where that makes no loop and does not move a child already placed.
void link_references(const Messages& messages, Containers& c) {
  const int32_t n = static_cast<int32_t>(messages.size());
  c.of_message.assign(static_cast<size_t>(n), -1);
  for (int32_t i = 0; i < n; ++i) {
    const MessageHeader& m = *messages[size_t(i)];
    uint64_t id = message_id_hash(m.message_id());
    int32_t self = id != 0 ? c.of_id(id) : c.fresh();
    // A second message with the same id gets a container of its own, outside the table.
    if (c.all[size_t(self)].message >= 0) self = c.fresh();
    c.all[size_t(self)].message = i;
    c.of_message[size_t(i)] = self;
    int32_t previous = -1;
    for (uint64_t r : m.references) {
      if (r == 0) continue;
      // A chain through the message itself is broken there: what stood before is no
      // ancestor of it.
      if (r == id) {
        previous = -1;
        continue;
      }
      int32_t ref = c.of_id(r);
      if (previous >= 0 && c.all[size_t(ref)].parent < 0 && !c.above_or_same(ref, previous))
        c.set_parent(ref, previous);
      previous = ref;
    }
    // The message's own references outweigh what others implied about its parent; one that
    // names the message itself or its own descendant is cut.
    c.set_parent(self, -1);
    if (previous >= 0 && !c.above_or_same(self, previous)) c.set_parent(self, previous);
  }
}

// 2. Empty containers drop out: a message's parent becomes its nearest ancestor that holds
// a message, or the empty root of its tree. Returns each message's parent (a message index),
// -1 for a root.
std::vector<int32_t> message_parents(const Messages& messages, const Containers& containers) {
  const std::vector<Container>& c = containers.all;
  const int32_t n = static_cast<int32_t>(messages.size());
  const int32_t count = static_cast<int32_t>(c.size());
  std::vector<int32_t> target(size_t(count), -2);  // -2: not yet worked out
  std::vector<int32_t> path;
  for (int32_t x = 0; x < count; ++x) {
    int32_t y = x;
    path.clear();
    while (target[size_t(y)] == -2 && c[size_t(y)].message < 0 && c[size_t(y)].parent >= 0) {
      path.push_back(y);
      y = c[size_t(y)].parent;
    }
    int32_t t = target[size_t(y)] != -2 ? target[size_t(y)] : y;
    target[size_t(y)] = t;
    for (int32_t p : path) target[size_t(p)] = t;
  }
  // parent_of[i]: the message index of message i's parent, -1 for a root; empty roots are
  // resolved below.
  std::vector<int32_t> parent_of(size_t(n), -1);
  std::vector<int32_t> empty_root_first(size_t(count), -1);  // its earliest child message
  for (int32_t i = 0; i < n; ++i) {
    int32_t p = c[size_t(containers.of_message[size_t(i)])].parent;
    if (p < 0) continue;
    int32_t t = target[size_t(p)];
    if (c[size_t(t)].message >= 0) {
      parent_of[size_t(i)] = c[size_t(t)].message;
    } else {
      int32_t& first = empty_root_first[size_t(t)];
      if (first < 0 || sent_earlier(messages, i, first)) first = i;
      parent_of[size_t(i)] = -3 - t;  // an empty root, for now
    }
  }
  // The replies to one missing message stay one thread: the earliest of them stands for it.
  for (int32_t i = 0; i < n; ++i) {
    if (parent_of[size_t(i)] > -3) continue;
    int32_t first = empty_root_first[size_t(-3 - parent_of[size_t(i)])];
    parent_of[size_t(i)] = first == i ? -1 : first;
  }
  return parent_of;
}

// 3. A reply that carries no references (its subject says Re: or Fwd:) joins the thread of
// the same subject: the one whose first message is no reply (the earliest such), else the
// earliest. Messages that are no replies stay apart, however alike their subjects.
void join_replies_by_subject(const Messages& messages, std::vector<int32_t>& parent_of) {
  const int32_t n = static_cast<int32_t>(messages.size());
  std::unordered_map<std::string, int32_t> by_subject;
  std::vector<std::pair<int32_t, std::string>> strays;
  std::vector<uint8_t> reply(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    if (parent_of[size_t(i)] != -1) continue;
    const MessageHeader& m = *messages[size_t(i)];
    bool was_reply = false;
    std::string base = base_subject(m.subject(), was_reply);
    if (base.empty()) continue;
    reply[size_t(i)] = was_reply;
    auto [it, made] = by_subject.try_emplace(base, i);
    if (!made) {
      int32_t& chosen = it->second;
      bool better = reply[size_t(chosen)] != reply[size_t(i)] ? !was_reply
                                                              : sent_earlier(messages, i, chosen);
      if (better) chosen = i;
    }
    if (was_reply && !has_references(m)) strays.emplace_back(i, std::move(base));
  }
  for (auto& [i, base] : strays) {
    int32_t chosen = by_subject[base];
    if (chosen != i) parent_of[size_t(i)] = chosen;
  }
}

// 4. The threads in the order they are shown: roots by their thread's newest message, each
// message's children in date order.
struct ThreadShape {
  std::vector<int32_t> roots;    // in the order shown
  std::vector<int32_t> replies;  // by parent, each parent's in date order
  // Children of message i: replies[first_child[i] .. first_child[i + 1]).
  std::vector<int32_t> first_child;
  std::vector<int32_t> size;  // of the thread, by its root
};

ThreadShape shape_threads(const Messages& messages, const std::vector<int32_t>& parent_of,
                          bool newest_first) {
  const int32_t n = static_cast<int32_t>(messages.size());
  ThreadShape shape;
  std::vector<int32_t> root_of(size_t(n), -1);
  std::vector<int32_t> path;
  for (int32_t i = 0; i < n; ++i) {
    int32_t y = i;
    path.clear();
    while (root_of[size_t(y)] < 0 && parent_of[size_t(y)] >= 0) {
      path.push_back(y);
      y = parent_of[size_t(y)];
    }
    int32_t r = root_of[size_t(y)] >= 0 ? root_of[size_t(y)] : y;
    root_of[size_t(y)] = r;
    for (int32_t p : path) root_of[size_t(p)] = r;
  }
  std::vector<int64_t> newest(size_t(n), std::numeric_limits<int64_t>::min());
  shape.size.assign(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    int32_t r = root_of[size_t(i)];
    newest[size_t(r)] = std::max(newest[size_t(r)], messages[size_t(i)]->time_sent);
    ++shape.size[size_t(r)];
  }
  for (int32_t i = 0; i < n; ++i)
    (parent_of[size_t(i)] < 0 ? shape.roots : shape.replies).push_back(i);
  std::sort(shape.roots.begin(), shape.roots.end(), [&](int32_t a, int32_t b) {
    if (newest[size_t(a)] != newest[size_t(b)])
      return newest_first ? newest[size_t(a)] > newest[size_t(b)]
                          : newest[size_t(a)] < newest[size_t(b)];
    return newest_first ? sent_earlier(messages, b, a) : sent_earlier(messages, a, b);
  });
  std::sort(shape.replies.begin(), shape.replies.end(), [&](int32_t a, int32_t b) {
    if (parent_of[size_t(a)] != parent_of[size_t(b)])
      return parent_of[size_t(a)] < parent_of[size_t(b)];
    return sent_earlier(messages, a, b);
  });
  shape.first_child.assign(size_t(n) + 1, 0);
  for (int32_t r : shape.replies) ++shape.first_child[size_t(parent_of[size_t(r)]) + 1];
  for (int32_t i = 0; i < n; ++i) shape.first_child[size_t(i) + 1] += shape.first_child[size_t(i)];
  return shape;
}

// 5. Depth first, with a stack of our own: a thread may be thousands deep.
ThreadOrder walk_threads(const ThreadShape& shape, size_t n) {
  ThreadOrder out;
  out.order.reserve(n);
  out.links.reserve(n);
  struct Step {
    int32_t message;
    int32_t parent_position;
    uint32_t depth;
    bool last;
  };
  std::vector<Step> stack;
  for (int32_t r : shape.roots) {
    int32_t root_position = static_cast<int32_t>(out.order.size());
    stack.push_back({r, -1, 0, true});
    while (!stack.empty()) {
      Step s = stack.back();
      stack.pop_back();
      int32_t position = static_cast<int32_t>(out.order.size());
      out.order.push_back(s.message);
      ThreadLink link;
      link.parent = s.parent_position;
      link.root = root_position;
      link.depth = s.depth;
      link.last_child = s.last;
      link.thread_size = s.depth == 0 ? shape.size[size_t(r)] : 1;
      out.links.push_back(link);
      int32_t b = shape.first_child[size_t(s.message)];
      int32_t e = shape.first_child[size_t(s.message) + 1];
      for (int32_t k = e - 1; k >= b; --k)
        stack.push_back({shape.replies[size_t(k)], position, s.depth + 1, k == e - 1});
    }
  }
  return out;
}

}  // namespace

ThreadOrder thread_messages(const std::vector<const MessageHeader*>& messages, bool newest_first) {
  Containers containers(messages.size());
  link_references(messages, containers);
  std::vector<int32_t> parent_of = message_parents(messages, containers);
  join_replies_by_subject(messages, parent_of);
  return walk_threads(shape_threads(messages, parent_of, newest_first), messages.size());
}

std::string tree_prefix(const std::vector<ThreadLink>& links, int position, bool utf8,
                        int most_columns) {
  if (position < 0 || size_t(position) >= links.size()) return {};
  const ThreadLink& self = links[size_t(position)];
  if (self.depth == 0) return {};
  const char* arrow = self.last_child ? (utf8 ? "└─>" : "`->") : (utf8 ? "├─>" : "|->");
  // Two columns per level above the arrow; the rails of the outer levels go first.
  int rails = static_cast<int>(self.depth) - 1;
  int room = std::max(0, (most_columns - 3) / 2);
  int shown = std::min(rails, room);
  std::vector<bool> rail(size_t(shown), false);
  int level = rails;  // the level of the ancestor looked at, counting the root as 0
  int32_t p = self.parent;
  // Only the levels shown are walked: a thread may be thousands deep.
  while (level >= 1 && level - 1 >= rails - shown && p >= 0) {
    // The ancestor at `level` has a later sibling: the line under it goes on.
    rail[size_t(level - 1 - (rails - shown))] = !links[size_t(p)].last_child;
    p = links[size_t(p)].parent;
    --level;
  }
  std::string out;
  for (bool on : rail) out += on ? (utf8 ? "│ " : "| ") : "  ";
  out += arrow;
  return out;
}

}  // namespace orv
