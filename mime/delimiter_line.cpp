#include "mime/delimiter_line.h"

#include <algorithm>
#include <cstring>

#include "platform/fs/dos_file.h"

namespace mime {

namespace {

bool only_blanks(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A character that may stand in a boundary (RFC 2046 5.1.1 bchars), the blank aside.
bool is_boundary_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("'()+_,-./:=?").find(c) != std::string_view::npos;
}

// Text after the boundary that cannot make it a longer one: the line still begins with the
// delimiter, which is all that RFC 2046 asks of a delimiter line's start.
bool ends_the_boundary(std::string_view rest) {
  return !rest.empty() && !is_boundary_char(rest[0]);
}

// The line without its line feed and the carriage returns before it.
std::string_view without_line_end(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// False once the start of a line rules out every delimiter, whatever follows it.
bool may_be_delimiter(std::string_view start, const std::vector<std::string>& delimiters) {
  while (!start.empty() && start.back() == '\r') start.remove_suffix(1);  // may be the line end
  for (const std::string& d : delimiters) {
    if (start.size() <= d.size()) {
      if (std::string_view(d).substr(0, start.size()) == start) return true;
      continue;
    }
    if (start.substr(0, d.size()) != d) continue;
    std::string_view rest = start.substr(d.size());
    if (only_blanks(rest) || rest == "-" || rest.substr(0, 2) == "--" || ends_the_boundary(rest))
      return true;
  }
  return false;
}

constexpr size_t kFirstBlock = 4096;
constexpr size_t kLargestBlock = 1 << 20;
// Beyond the longest delimiter, how much of a line is looked at to judge it.
constexpr size_t kLineLookahead = 4096;

// The input from a line start on, in blocks that grow as the body turns out long; only the
// part of a block from the current candidate line on is kept when the next block is read.
class BlockReader {
 public:
  explicit BlockReader(platform::DosFile& in) : in_(in), start_(in.tell()), base_(start_) {}

  int64_t start() const { return start_; }
  int64_t end() const { return base_ + static_cast<int64_t>(buf_.size()); }
  char at(int64_t offset) const { return buf_[static_cast<size_t>(offset - base_)]; }
  const char* data(int64_t offset) const { return buf_.data() + (offset - base_); }
  size_t left(int64_t offset) const { return static_cast<size_t>(end() - offset); }

  // Reads the next block, keeping the bytes from two before `keep` on (the line break before
  // a candidate line). False at the end of the input.
  bool more(int64_t keep) {
    int64_t drop_to = std::max(base_, keep - 2);
    buf_.erase(0, static_cast<size_t>(drop_to - base_));
    base_ = drop_to;
    size_t old = buf_.size();
    buf_.resize(old + block_);
    size_t got = in_.read(buf_.data() + old, block_);
    buf_.resize(old + got);
    block_ = std::min(block_ * 2, kLargestBlock);
    return got > 0;
  }

 private:
  platform::DosFile& in_;
  int64_t start_;
  int64_t base_;  // file offset of buf_[0]
  std::string buf_;
  size_t block_ = kFirstBlock;
};

// Offset of the first byte after the line break that follows `from`, reading as needed; the
// end of the input when there is none.
int64_t end_of_line(BlockReader& r, int64_t from) {
  while (true) {
    if (const void* nl = std::memchr(r.data(from), '\n', r.left(from)))
      return from + (static_cast<const char*>(nl) - r.data(from)) + 1;
    from = r.end();
    if (!r.more(from)) return r.end();
  }
}

}  // namespace

std::optional<DelimiterMatch> match_delimiter_line(std::string_view line,
                                                   const std::vector<std::string>& delimiters) {
  line = without_line_end(line);
  std::optional<DelimiterMatch> with_text;
  for (size_t i = 0; i < delimiters.size(); ++i) {
    const std::string& d = delimiters[i];
    if (line.substr(0, d.size()) != d) continue;
    std::string_view rest = line.substr(d.size());
    if (only_blanks(rest)) return DelimiterMatch{static_cast<int>(i), false};
    if (rest.substr(0, 2) == "--") {
      if (only_blanks(rest.substr(2))) return DelimiterMatch{static_cast<int>(i), true};
      if (!with_text) with_text = DelimiterMatch{static_cast<int>(i), true};
    } else if (ends_the_boundary(rest) && !with_text) {
      with_text = DelimiterMatch{static_cast<int>(i), false};
    }
  }
  return with_text;
}

DelimiterLine find_delimiter_line(platform::DosFile& in,
                                  const std::vector<std::string>& delimiters) {
  size_t longest = 0;
  for (const std::string& d : delimiters) longest = std::max(longest, d.size());
  const size_t judged = longest + 2 + kLineLookahead;

  BlockReader r(in);
  int64_t scan = r.start();
  while (true) {
    // Every delimiter line begins with "-"; base64 text holds none at all.
    const void* dash = std::memchr(r.data(scan), '-', r.left(scan));
    if (!dash) {
      scan = r.end();
      if (!r.more(scan)) break;
      continue;
    }
    int64_t at = scan + (static_cast<const char*>(dash) - r.data(scan));
    if (at != r.start() && r.at(at - 1) != '\n') {
      scan = at + 1;
      continue;
    }
    // A candidate line: looked at up to its line end, or its first `judged` bytes.
    size_t have = r.left(at);
    const void* nl = std::memchr(r.data(at), '\n', std::min(have, judged));
    if (!nl && have < judged) {
      if (!may_be_delimiter(std::string_view(r.data(at), have), delimiters)) {
        scan = at + 1;
        continue;
      }
      scan = at;
      if (r.more(at)) continue;
      // The input ends inside this line: it is judged as it stands.
    }
    size_t length = nl ? static_cast<size_t>(static_cast<const char*>(nl) - r.data(at)) + 1
                       : std::min(r.left(at), judged);
    std::optional<DelimiterMatch> match =
        match_delimiter_line(std::string_view(r.data(at), length), delimiters);
    if (!match) {
      scan = at + static_cast<int64_t>(length);
      continue;
    }
    DelimiterLine hit;
    hit.match = match;
    hit.line_start = at;
    hit.line_break = at;
    if (at > r.start() && r.at(at - 1) == '\n') {
      --hit.line_break;
      if (hit.line_break > r.start() && r.at(hit.line_break - 1) == '\r') --hit.line_break;
    }
    hit.after = nl ? at + static_cast<int64_t>(length) : end_of_line(r, at);
    in.seek(hit.after, SEEK_SET);
    return hit;
  }
  DelimiterLine none;
  none.line_break = none.line_start = none.after = r.end();
  return none;
}

}  // namespace mime
