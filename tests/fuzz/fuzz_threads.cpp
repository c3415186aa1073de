// Threads of index records made from the input: four bytes a record (own id, two references
// from a small id space, so that ids collide, loop and point at themselves; a date; a subject
// with or without Re:). Whatever the ids say, the thread order must hold every message once,
// each reply after its parent and one level below it, inside its root's thread, and its tree
// must draw.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reader/core/threads.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::unique_ptr<orv::MessageHeader>> records;
  for (size_t i = 0; i + 4 <= size && records.size() < 2000; i += 4) {
    auto m = std::make_unique<orv::MessageHeader>();
    uint8_t own = data[i], a = data[i + 1], b = data[i + 2], d = data[i + 3];
    // Id 0 is a message without one; reference 0 is none.
    std::string id = own % 16 == 0 ? "<no.id>" : "<" + std::to_string(own % 16) + "@x>";
    m->set(orv::HeaderField::message_id, id);
    if (a % 16) m->references[0] = orv::message_id_hash("<" + std::to_string(a % 16) + "@x>");
    if (b % 16) m->references[1] = orv::message_id_hash("<" + std::to_string(b % 16) + "@x>");
    m->time_sent = d % 8;
    m->index_number = static_cast<int32_t>(records.size() + 1);
    std::string subject = (d & 0x10) ? "Re: " : "";
    subject += (d & 0x20) ? "one" : (d & 0x40) ? "" : "two";
    m->set(orv::HeaderField::subject, subject);
    records.push_back(std::move(m));
  }
  std::vector<const orv::MessageHeader*> messages;
  for (const auto& r : records) messages.push_back(r.get());
  for (bool newest_first : {false, true}) {
    orv::ThreadOrder t = orv::thread_messages(messages, newest_first);
    const size_t n = messages.size();
    check(t.order.size() == n && t.links.size() == n);
    std::vector<uint8_t> seen(n, 0);
    for (size_t p = 0; p < n; ++p) {
      check(t.order[p] >= 0 && size_t(t.order[p]) < n && !seen[size_t(t.order[p])]);
      seen[size_t(t.order[p])] = 1;
      const orv::ThreadLink& l = t.links[p];
      check(l.root >= 0 && size_t(l.root) <= p);
      const orv::ThreadLink& root = t.links[size_t(l.root)];
      check(root.depth == 0 && p < size_t(l.root) + size_t(root.thread_size));
      if (l.depth == 0) {
        check(l.parent == -1 && size_t(l.root) == p);
      } else {
        check(l.parent >= l.root && size_t(l.parent) < p);
        check(t.links[size_t(l.parent)].depth + 1 == l.depth);
      }
      std::string prefix = orv::tree_prefix(t.links, static_cast<int>(p), (p & 1) != 0, 20);
      check(prefix.empty() == (l.depth == 0));
    }
  }
  return 0;
}
