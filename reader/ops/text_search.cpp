#include "reader/ops/text_search.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "reader/ops/message_lines.h"
#include "reader/ops/shown_text.h"

namespace orv {

namespace {

// Messages taken by a thread at a time: large enough that the threads meet rarely, small
// enough that a word in the next few messages is found without reading much past them.
constexpr int block_messages = 512;
constexpr int most_threads = 8;
constexpr int least_messages_for_threads = 4 * block_messages;

// Feeds the lines of one message through what the pager shows of them, until one holds the
// pattern.
class ShownLineMatch : public MessageLineSink {
 public:
  ShownLineMatch(const CaseBlindMatcher& matches) : matches_(matches), text_(matches.ascii()) {}
  bool line(std::string_view line, bool) override {
    shown_.clear();
    found_ = text_.line(line, shown_) ? matches_(line) : any_shown();
    return !found_;
  }
  bool takes_runs() const override { return false; }
  bool run(std::string_view, int) override { return true; }
  bool finish() {
    if (found_) return true;
    shown_.clear();
    text_.finish(shown_);
    return any_shown();
  }

 private:
  bool any_shown() const {
    for (const std::string& line : shown_)
      if (matches_(line)) return true;
    return false;
  }
  const CaseBlindMatcher& matches_;
  ShownText text_;
  std::vector<std::string> shown_;
  bool found_ = false;
};

// Whether the pager could show this text other than as it stands: an encoded header word, or
// a transfer encoding to undo.
bool may_be_encoded(std::string_view raw) {
  if (raw.find("=?") != std::string_view::npos) return true;
  return contains_lowered(raw, "content-transfer-encoding");
}

enum class Verdict { no, yes, unreadable };

// One message. Most messages need no decoding: for an ASCII pattern their raw bytes, read as
// one piece, tell at once that they do not hold it; only the rest go line by line.
Verdict look_at(FolderReadAhead& folder, const MessageHeader& m, int64_t end,
                const CaseBlindMatcher& matches) {
  if (m.offset < 0) return Verdict::unreadable;
  if (matches.ascii() && end > m.offset) {
    std::string_view raw = folder.bytes_at(m.offset);
    size_t length = size_t(end - m.offset);
    if (raw.size() >= length) {
      raw = raw.substr(0, length);
      if (!contains_lowered(raw, matches.pattern()) && !may_be_encoded(raw)) return Verdict::no;
    }
  }
  ShownLineMatch sink(matches);
  if (!read_message_lines(folder, m.offset, m.lines, sink)) return Verdict::unreadable;
  return sink.finish() ? Verdict::yes : Verdict::no;
}

// Where each message ends in the file: where the next one in the file begins. -1 when the
// records do not say (then every message goes line by line).
std::vector<int64_t> message_ends(const FolderState& f, int64_t file_size) {
  size_t n = size_t(f.message_count);
  std::vector<int64_t> start_at(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const MessageHeader& m = *f.headers[i];
    if (m.index_number < 1 || size_t(m.index_number) > n) return {};
    start_at[size_t(m.index_number - 1)] = m.offset;
  }
  std::vector<int64_t> ends(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const MessageHeader& m = *f.headers[i];
    size_t place = size_t(m.index_number - 1);
    ends[i] = place + 1 < n ? start_at[place + 1] : file_size;
  }
  return ends;
}

}  // namespace

TextSearchOutcome find_in_text(const FolderState& f, const CaseBlindMatcher& matches, int first,
                               int threads) {
  TextSearchOutcome outcome;
  int count = f.message_count;
  if (!f.mail_file || count <= 0) return outcome;
  first = std::clamp(first, 1, count);
  std::vector<int64_t> ends = message_ends(f, f.mail_file->size());
  auto number_at = [&](int k) { return (first - 1 + k) % count + 1; };

  int blocks = (count + block_messages - 1) / block_messages;
  // The first block, in search order, that has an answer; blocks after it need not be read.
  std::atomic<int> answered_block{blocks};
  std::vector<TextSearchOutcome> answers(static_cast<size_t>(blocks));
  std::atomic<int> next_block{0};
  auto work = [&] {
    FolderReadAhead folder(*f.mail_file);
    for (;;) {
      int b = next_block.fetch_add(1);
      if (b >= blocks || b > answered_block.load()) return;
      int from = b * block_messages;
      int to = std::min(count, from + block_messages);
      for (int k = from; k < to; ++k) {
        int number = number_at(k);
        const MessageHeader& m = *f.message(number);
        Verdict v = look_at(folder, m, ends.empty() ? -1 : ends[size_t(number - 1)], matches);
        if (v == Verdict::no) continue;
        (v == Verdict::yes ? answers[size_t(b)].found : answers[size_t(b)].failed) = number;
        int seen = answered_block.load();
        while (b < seen && !answered_block.compare_exchange_weak(seen, b)) {
        }
        break;
      }
    }
  };
  if (threads <= 0) {
    threads = int(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, most_threads);
  }
  if (count < least_messages_for_threads) threads = 1;
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others do the work
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  int b = answered_block.load();
  return b < blocks ? answers[size_t(b)] : outcome;
}

}  // namespace orv
