#pragma once
// Cuts the raw bytes of a folder into the lines the folder reader works with: CR LF and LF
// lines alike, trailing carriage returns dropped, a last line without a line feed still a
// line, lines of more than 511 characters read in parts of 511. A Ctrl-Z is a byte like any
// other (8-bit and binary mail holds it); only one that is the very last byte of the file is
// taken for a DOS end-of-file mark and dropped.
//
// The sink is any type with
//   bool folder_line(std::string_view content, int64_t offset, bool ends_raw_line);
// called for each line with its characters (no line end), the file offset of its first byte
// and whether it is the last part of its raw line; it returns false to stop reading; and
//   bool counting_body() const;      // plain body lines now only need counting
//   bool keeps_carriage_returns() const;  // a line ending CR LF must still go line by line
//   void body_lines(std::string_view raw, int lines);
// which takes a run of whole raw lines (line feeds included) that each are at most 511
// characters and begin with none of the characters that mark a separator or a body line of
// interest ('F', 0x01, '[', '-').

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

inline constexpr size_t folder_line_limit = 511;

// Bit i set when block[i] is a line feed, for the 64 bytes at `block`.
inline uint64_t line_end_mask(const char* block) {
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    mask |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)))) << (16 * i);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= uint64_t(block[i] == '\n') << i;
  return mask;
#endif
}

// What one 64-byte block of a folder holds, a bit per byte.
struct BlockMasks {
  uint64_t line_feed = 0, carriage_return = 0;
  uint64_t marker = 0;  // 'F', 0x01, '[' and '-': the first characters of lines that matter
};

inline bool is_marker(char c) { return c == 'F' || c == '\001' || c == '[' || c == '-'; }

// Carriage returns are looked for only when `carriage_returns` asks for them.
inline BlockMasks block_masks(const char* block, bool carriage_returns) {
  BlockMasks m;
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  const __m128i f = _mm_set1_epi8('F'), soh = _mm_set1_epi8('\001'), bracket = _mm_set1_epi8('['),
                dash = _mm_set1_epi8('-');
  auto part = [&](int i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    __m128i marker =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, f), _mm_cmpeq_epi8(v, soh)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, bracket), _mm_cmpeq_epi8(v, dash)));
    int shift = 16 * i;
    m.line_feed |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)))) << shift;
    if (carriage_returns)
      m.carriage_return |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))) << shift;
    m.marker |= uint64_t(uint32_t(_mm_movemask_epi8(marker))) << shift;
  };
  part(0);
  part(1);
  part(2);
  part(3);
#else
  for (int i = 0; i < 64; ++i) {
    uint64_t bit = uint64_t(1) << i;
    if (block[i] == '\n') m.line_feed |= bit;
    if (carriage_returns && block[i] == '\r') m.carriage_return |= bit;
    if (is_marker(block[i])) m.marker |= bit;
  }
#endif
  return m;
}

// Set bits of a mask, without relying on a population-count instruction the target may lack.
inline int count_bits(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return int((x * 0x0101010101010101ull) >> 56);
}

template <typename Sink>
class FolderLineSplitter {
 public:
  // `start_offset` is the file offset of the first byte fed.
  FolderLineSplitter(Sink& sink, int64_t start_offset) : sink_(sink), offset_(start_offset) {}

  // The next bytes of the file; false once the sink stopped.
  bool feed(std::string_view bytes) {
    if (stopped_) return false;
    data_ = bytes.data();
    line_start_ = 0;
    run_lines_ = 0;
    fast_ = !pending_open_ && sink_.counting_body();
    const size_t n = bytes.size();
    size_t base = 0;
    for (; base + 64 <= n; base += 64) {
      if (fast_ && bulk_block(base)) continue;
      for (uint64_t mask = line_end_mask(data_ + base); mask != 0; mask &= mask - 1) {
        if (!line_end(base + size_t(__builtin_ctzll(mask)))) return false;
      }
    }
    for (; base < n; ++base) {
      if (data_[base] == '\n' && !line_end(base)) return false;
    }
    flush_run();
    if (line_start_ < n) {
      if (!pending_open_) {
        pending_open_ = true;
        pending_offset_ = offset_ + int64_t(line_start_);
      }
      if (!hold(data_ + line_start_, n - line_start_)) {
        stopped_ = true;
        return false;
      }
    }
    offset_ += int64_t(n);
    return true;
  }

  // End of the file: a last line without a line feed is handed over, less a Ctrl-Z that is the
  // file's last byte.
  void finish() {
    if (stopped_ || !pending_open_) return;
    // A Ctrl-Z held as the last byte is dropped; the carriage returns before it end the line.
    bool anything = !pending_.empty() || held_returns_ > 0;
    if (anything && !emit(pending_, pending_offset_)) stopped_ = true;
    close_pending();
  }

  bool stopped() const { return stopped_; }

 private:
  // While the sink only counts plain body lines, a block whose lines are all plain (no marker
  // at a line start, no CR before a line feed when the sink keeps them, no line over the limit)
  // is counted whole. False when the block must go line by line.
  [[gnu::always_inline]] bool bulk_block(size_t base) {
    const bool carriage_returns = sink_.keeps_carriage_returns();
    BlockMasks m = block_masks(data_ + base, carriage_returns);
    if (line_start_ < base && is_marker(data_[line_start_])) return false;
    uint64_t starts = (m.line_feed << 1) | (line_start_ == base ? 1 : 0);
    if ((starts & m.marker) != 0) return false;
    if (carriage_returns) {
      uint64_t before = (m.carriage_return << 1) | (base > 0 && data_[base - 1] == '\r' ? 1 : 0);
      if ((before & m.line_feed) != 0) return false;
    }
    if (m.line_feed == 0) return true;  // inside a line; its end is checked where it ends
    if (base + size_t(__builtin_ctzll(m.line_feed)) - line_start_ > folder_line_limit) return false;
    if (run_lines_ == 0) run_start_ = line_start_;
    run_lines_ += count_bits(m.line_feed);
    line_start_ = base + 64 - size_t(__builtin_clzll(m.line_feed));
    return true;
  }

  // A line feed at `at` in the current block.
  [[gnu::always_inline]] bool line_end(size_t at) {
    if (fast_) {
      size_t length = at - line_start_;
      char c = length > 0 ? data_[line_start_] : '\0';
      if (length <= folder_line_limit && c != 'F' && c != '\001' && c != '[' && c != '-' &&
          !(length > 0 && data_[at - 1] == '\r' && sink_.keeps_carriage_returns())) {
        if (run_lines_++ == 0) run_start_ = line_start_;
        line_start_ = at + 1;
        return true;
      }
    }
    flush_run();
    bool ok;
    if (pending_open_) {
      ok = hold(data_ + line_start_, at - line_start_);
      // Before a line feed a held Ctrl-Z is text, and so are the carriage returns before it;
      // those after the last other byte end the line.
      if (ok && held_ctrl_z_) ok = keep_held_returns_and_ctrl_z();
      ok = ok && emit(pending_, pending_offset_);
      close_pending();
    } else {
      ok = emit(std::string_view(data_ + line_start_, at - line_start_),
                offset_ + int64_t(line_start_));
    }
    line_start_ = at + 1;
    if (!ok) {
      stopped_ = true;
      return false;
    }
    fast_ = sink_.counting_body();
    return true;
  }

  void flush_run() {
    if (run_lines_ == 0) return;
    sink_.body_lines(std::string_view(data_ + run_start_, line_start_ - run_start_), run_lines_);
    run_lines_ = 0;
  }

  // A line longer than one block is held in bounded memory: its parts go to the sink as soon
  // as it is certain that more of the line follows them. pending_ holds bytes that are
  // certainly text of the line, at most folder_line_limit of them once a call returns; after
  // them come held_returns_ carriage returns and, when held_ctrl_z_, a Ctrl-Z, which are the
  // line's own only if more than line ends follow (a Ctrl-Z: if it is not the file's last byte).
  bool hold(const char* p, size_t n) {
    if (n == 0) return true;
    size_t text = n;
    bool ctrl_z = p[n - 1] == 26;
    if (ctrl_z) --text;
    while (text > 0 && p[text - 1] == '\r') --text;
    size_t returns = n - text - (ctrl_z ? 1 : 0);
    if (text == 0) {
      if (held_ctrl_z_ && !keep_held_returns_and_ctrl_z()) return false;
      held_returns_ += returns;
      held_ctrl_z_ = ctrl_z;
      return true;
    }
    if (!keep_held_returns_and_ctrl_z() || !keep(p, text)) return false;
    held_returns_ = returns;
    held_ctrl_z_ = ctrl_z;
    return true;
  }

  bool keep_held_returns_and_ctrl_z() {
    static constexpr std::array<char, 4096> returns = [] {
      std::array<char, 4096> all{};
      all.fill('\r');
      return all;
    }();
    while (held_returns_ > 0) {
      size_t n = std::min(held_returns_, returns.size());
      if (!keep(returns.data(), n)) return false;
      held_returns_ -= n;
    }
    if (held_ctrl_z_) {
      held_ctrl_z_ = false;
      const char ctrl_z = 26;
      return keep(&ctrl_z, 1);
    }
    return true;
  }

  // Bytes that are text of the pending line, with at least one more such byte after them.
  bool keep(const char* p, size_t n) {
    while (n > 0) {
      size_t take = std::min(n, folder_line_limit + 1 - pending_.size());
      pending_.append(p, take);
      p += take;
      n -= take;
      if (pending_.size() > folder_line_limit) {
        if (!sink_.folder_line(std::string_view(pending_).substr(0, folder_line_limit),
                               pending_offset_, false))
          return false;
        pending_.erase(0, folder_line_limit);
        pending_offset_ += int64_t(folder_line_limit);
      }
    }
    return true;
  }

  void close_pending() {
    pending_.clear();
    pending_open_ = false;
    held_returns_ = 0;
    held_ctrl_z_ = false;
  }

  [[gnu::always_inline]] bool emit(std::string_view raw, int64_t offset) {
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Parts of 511 characters; each part is a line of its own.
    while (raw.size() > folder_line_limit) [[unlikely]] {
        if (!sink_.folder_line(raw.substr(0, folder_line_limit), offset, false)) return false;
        raw.remove_prefix(folder_line_limit);
        offset += int64_t(folder_line_limit);
      }
    return sink_.folder_line(raw, offset, true);
  }

  Sink& sink_;
  const char* data_ = nullptr;  // the block being fed
  size_t line_start_ = 0;
  bool fast_ = false;     // the sink only counts plain body lines
  size_t run_start_ = 0;  // a run of such lines not yet handed over
  int run_lines_ = 0;
  std::string pending_;        // the part of a line begun in an earlier block not yet handed over
  bool pending_open_ = false;  // such a line is being read
  size_t held_returns_ = 0;
  bool held_ctrl_z_ = false;
  int64_t pending_offset_ = 0;
  int64_t offset_;  // offset of the next byte fed
  bool stopped_ = false;
};

}  // namespace orv
