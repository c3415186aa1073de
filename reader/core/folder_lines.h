#pragma once
// Cuts the raw bytes of a folder into the lines the folder reader works with: CR LF and LF
// lines alike, trailing carriage returns dropped, a last line without a line feed still a
// line, lines of more than 511 characters read in parts of 511, and a Ctrl-Z ending the file
// at its line.
//
// The sink is any type with
//   bool folder_line(std::string_view content, int64_t offset, bool ends_raw_line);
// called for each line with its characters (no line end), the file offset of its first byte
// and whether it is the last part of its raw line; it returns false to stop reading.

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
inline uint64_t line_feed_mask(const char* block) {
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  uint64_t m0 = uint32_t(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), nl)));
  uint64_t m1 = uint32_t(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16)), nl)));
  uint64_t m2 = uint32_t(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 32)), nl)));
  uint64_t m3 = uint32_t(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 48)), nl)));
  return m0 | (m1 << 16) | (m2 << 32) | (m3 << 48);
#else
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= uint64_t(block[i] == '\n') << i;
  return mask;
#endif
}

template <typename Sink>
class FolderLineSplitter {
 public:
  // `start_offset` is the file offset of the first byte fed.
  FolderLineSplitter(Sink& sink, int64_t start_offset) : sink_(sink), offset_(start_offset) {}

  // The next bytes of the file; false once the sink stopped or a Ctrl-Z ended the file.
  bool feed(std::string_view bytes) {
    if (stopped_) return false;
    // A Ctrl-Z ends the file: only what stands before it is read.
    const char* ctrl_z = static_cast<const char*>(std::memchr(bytes.data(), 26, bytes.size()));
    if (ctrl_z != nullptr) bytes = bytes.substr(0, size_t(ctrl_z - bytes.data()));

    const char* data = bytes.data();
    const size_t n = bytes.size();
    size_t line_start = 0;
    auto on_line_feed = [&](size_t at) {
      if (!pending_.empty()) {
        pending_.append(data, at);
        std::string line;
        line.swap(pending_);
        if (!emit(line, pending_offset_)) return false;
      } else if (!emit(std::string_view(data + line_start, at - line_start),
                       offset_ + int64_t(line_start))) {
        return false;
      }
      line_start = at + 1;
      return true;
    };
    size_t base = 0;
    for (; base + 64 <= n && !stopped_; base += 64) {
      for (uint64_t mask = line_feed_mask(data + base); mask != 0; mask &= mask - 1) {
        if (!on_line_feed(base + size_t(__builtin_ctzll(mask)))) {
          stopped_ = true;
          break;
        }
      }
    }
    for (; base < n && !stopped_; ++base) {
      if (data[base] == '\n' && !on_line_feed(base)) stopped_ = true;
    }
    if (stopped_) return false;
    if (line_start < n) {
      if (pending_.empty()) pending_offset_ = offset_ + int64_t(line_start);
      pending_.append(data + line_start, n - line_start);
    }
    offset_ += int64_t(n);
    if (ctrl_z != nullptr) {
      finish();
      stopped_ = true;
    }
    return !stopped_;
  }

  // End of the file: a last line without a line feed is handed over.
  void finish() {
    if (stopped_ || pending_.empty()) return;
    std::string line;
    line.swap(pending_);
    if (!emit(line, pending_offset_)) stopped_ = true;
  }

  bool stopped() const { return stopped_; }

 private:
  bool emit(std::string_view raw, int64_t offset) {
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
  std::string pending_;  // a line begun in an earlier block
  int64_t pending_offset_ = 0;
  int64_t offset_;       // offset of the next byte fed
  bool stopped_ = false;
};

}  // namespace orv
