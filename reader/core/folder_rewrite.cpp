#include "reader/core/folder_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/fs/dos_fs.h"
#include "platform/process/task_list.h"

namespace orv {

namespace {

constexpr size_t copy_block = size_t(1) << 20;
constexpr const char* header_word = "ORV-REWRITE ";

// The name the temporary file is written under, unique to this process, so that a file left
// by a process stopped while writing it is never taken for whole contents.
std::string writing_name(const std::string& folder, int task_number) {
  platform::TaskEntry self;
  int id = platform::TaskFirst(self) ? self.process_id : task_number;
  return folder + ".snd" + std::to_string(id);
}

int64_t size_of(const std::string& name) {
  platform::FileStat st;
  return platform::stat_file(name, st) ? int64_t(st.size) : 0;
}

// The fingerprint of the old folder's end, filled in once the new length is known; then, for
// a move, the length of the folder's new contents and the size of the folder moved to before
// the move, each in a field of fixed width, and that folder's name.
constexpr size_t tail_print_digits = 16;
constexpr size_t size_digits = 20;

template <typename Fields>
bool write_header(platform::DosFile& temp, int64_t keep, int64_t old_size,
                  const std::string& move_to, Fields& fields_r) {
  std::string line = header_word + std::to_string(keep) + " " + std::to_string(old_size) + " ";
  fields_r.tail_print = int64_t(line.size());
  line += std::string(tail_print_digits, '0');
  if (!move_to.empty()) {
    line += " ";
    fields_r.kept_length = int64_t(line.size());
    line += std::string(size_digits, '0') + " ";
    fields_r.moved_to_size = int64_t(line.size());
    line += std::string(size_digits, '0') + " " + move_to;
  }
  line += "\n";
  fields_r.contents = int64_t(line.size());
  return temp.write(line) == line.size();
}

struct Header {
  int64_t keep = 0, old_size = 0, contents = 0;
  bool has_tail_print = false;  // written by a program that zeroed the old end instead
  uint64_t tail_print = 0;
  // A move: the temporary file's contents past kept_length go to the end of `moved_to`,
  // which was moved_to_size long before.
  std::string moved_to;
  int64_t kept_length = 0, moved_to_size = 0;
};

bool read_header(const platform::DosFile& temp, Header& header_r) {
  char text[4200] = {0};
  size_t got = temp.read_at(text, sizeof text - 1, 0);
  std::string_view head(text, got);
  size_t end = head.find('\n');
  if (end == std::string_view::npos || !head.starts_with(header_word)) return false;
  std::string numbers(head.substr(12, end - 12));
  char* stop = nullptr;
  long long keep = std::strtoll(numbers.c_str(), &stop, 10);
  if (stop == numbers.c_str() || *stop != ' ') return false;
  char* second = stop + 1;
  long long old_size = std::strtoll(second, &stop, 10);
  if (stop == second || (*stop != '\0' && *stop != ' ') || keep < 0 || old_size < 0) return false;
  header_r = Header{};
  header_r.keep = keep;
  header_r.old_size = old_size;
  header_r.contents = int64_t(end + 1);
  if (*stop == ' ') {
    char* third = stop + 1;
    unsigned long long print = std::strtoull(third, &stop, 16);
    if (stop != third + tail_print_digits || (*stop != '\0' && *stop != ' ')) return false;
    header_r.has_tail_print = true;
    header_r.tail_print = print;
  }
  if (*stop == ' ') {
    char* fourth = stop + 1;
    long long kept_length = std::strtoll(fourth, &stop, 10);
    if (stop != fourth + size_digits || *stop != ' ') return false;
    char* fifth = stop + 1;
    long long moved_to_size = std::strtoll(fifth, &stop, 10);
    if (stop != fifth + size_digits || *stop != ' ' || stop[1] == '\0') return false;
    header_r.kept_length = kept_length;
    header_r.moved_to_size = moved_to_size;
    header_r.moved_to = stop + 1;
  }
  return true;
}

std::string padded(int64_t v) {
  std::string digits = std::to_string(v);
  return std::string(size_digits - std::min(size_digits, digits.size()), '0') + digits;
}

// A fingerprint (FNV-1a) of [from, to) of `in`; a range that is not all there has none that
// the whole one could have, as its length goes in first.
uint64_t range_print(const platform::DosFile& in, int64_t from, int64_t to) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (int shift = 0; shift < 64; shift += 8) mix((unsigned char)(uint64_t(to - from) >> shift));
  std::vector<char> buffer(copy_block);
  while (from < to) {
    size_t want = size_t(std::min<int64_t>(int64_t(buffer.size()), to - from));
    size_t got = in.read_at(buffer.data(), want, from);
    if (got == 0) {
      mix(0xff);  // cut short
      break;
    }
    for (size_t i = 0; i < got; ++i) mix((unsigned char)buffer[i]);
    from += int64_t(got);
  }
  return h;
}

std::string hex_digits(uint64_t v) {
  char text[tail_print_digits + 1];
  std::snprintf(text, sizeof text, "%016llx", (unsigned long long)v);
  return text;
}

bool all_zero(const platform::DosFile& in, int64_t from, int64_t to) {
  std::vector<char> buffer(copy_block);
  while (from < to) {
    size_t want = size_t(std::min<int64_t>(int64_t(buffer.size()), to - from));
    size_t got = in.read_at(buffer.data(), want, from);
    if (got != want) return false;
    for (size_t i = 0; i < got; ++i)
      if (buffer[i] != '\0') return false;
    from += int64_t(got);
  }
  return true;
}

// Copies [from, end of file) of `in`, or `length` bytes of it, to `out` at `to`; false with
// errno set.
bool copy_range(const platform::DosFile& in, int64_t from, const platform::DosFile& out, int64_t to,
                int64_t length = -1) {
  std::vector<char> buffer(copy_block);
  for (;;) {
    size_t want =
        length < 0 ? buffer.size() : size_t(std::min<int64_t>(int64_t(buffer.size()), length));
    if (want == 0) return true;
    size_t got = in.read_at(buffer.data(), want, from);
    if (got == 0) return true;
    if (out.write_at(buffer.data(), got, to) != got) return false;
    from += int64_t(got);
    to += int64_t(got);
    if (length >= 0) length -= int64_t(got);
  }
}

// How many bytes from `a_at` in `a` and `b_at` in `b` are the same.
int64_t common_length(const platform::DosFile& a, int64_t a_at, const platform::DosFile& b,
                      int64_t b_at) {
  std::vector<char> x(copy_block), y(copy_block);
  int64_t same = 0;
  for (;;) {
    size_t got_a = a.read_at(x.data(), x.size(), a_at + same);
    size_t got_b = b.read_at(y.data(), y.size(), b_at + same);
    size_t n = std::min(got_a, got_b);
    auto diff = std::mismatch(x.begin(), x.begin() + long(n), y.begin());
    same += int64_t(diff.first - x.begin());
    if (diff.first != x.begin() + long(n) || n < copy_block) return same;
  }
}

// Mail appended by others after a stop begins with a separator line, where the part of the
// moved messages written before the stop ends; the start of that mail may agree with the
// moved messages for a few bytes ("From "). The largest n <= `upto` at which `file` has a
// separator at `at` + n; `upto` itself when there is none.
int64_t last_separator_at_or_before(const platform::DosFile& file, int64_t at, int64_t upto) {
  constexpr int64_t block = 1 << 16;
  std::vector<char> buffer(size_t(block) + 5);
  for (int64_t high = upto; high >= 0;) {
    int64_t low = std::max<int64_t>(0, high - block + 1);
    size_t got = file.read_at(buffer.data(), size_t(high - low + 5), at + low);
    std::string_view bytes(buffer.data(), got);
    for (int64_t j = high; j >= low; --j) {
      std::string_view rest = bytes.substr(size_t(j - low));
      if (rest.starts_with("From ") || rest.starts_with("\x01\x01")) return j;
    }
    high = low - 1;
  }
  return upto;
}

// Finishes the move that a record names, exactly once: the moved messages, `[from, end of
// file)` of `temp`, go to `folder` at `at` (its size before the move); what the folder holds
// there already of them was written before the stop, and what follows that was appended since
// by others and goes after them. The caller holds the folder's lock.
bool finish_move(platform::DosFile& temp, int64_t from, const std::string& folder, int64_t at) {
  auto out = platform::DosFile::open(folder, "r+b", platform::private_file_mode);
  if (!out) out = platform::DosFile::open(folder, "w+b", platform::private_file_mode);
  if (!out) return false;
  int64_t size = out->size();
  int64_t length = temp.size() - from;
  if (size < at) at = size;  // cut since: the moved messages go to its end
  int64_t done = std::min(common_length(temp, from, *out, at), length);
  if (at + done < size) done = last_separator_at_or_before(*out, at, done);
  if (done == length && at + done == size) return out->close();
  std::string appended(size_t(size - (at + done)), '\0');
  if (out->read_at(appended.data(), appended.size(), at + done) != appended.size()) return false;
  return copy_range(temp, from + done, *out, at + done) &&
         out->write_at(appended.data(), appended.size(), at + length) == appended.size() &&
         out->sync() && out->close();
}

// Temporary files that never got as far as their name `<folder>.snd`, left by programs stopped
// while writing them.
std::vector<std::string> unfinished_temps(const std::string& folder) {
  size_t slash = folder.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? "." : folder.substr(0, slash);
  std::string prefix = folder.substr(slash == std::string::npos ? 0 : slash + 1) + ".snd";
  std::vector<platform::DirEntry> found;
  std::vector<std::string> names;
  if (!platform::list_directory(dir, prefix + "*", found)) return names;
  for (const auto& e : found) {
    std::string_view rest(e.name);
    if (!rest.starts_with(prefix)) continue;
    rest.remove_prefix(prefix.size());
    if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos)
      names.push_back(dir + "/" + e.name);
  }
  return names;
}

}  // namespace

std::string rewrite_temp_name(const std::string& folder) { return folder + ".snd"; }

std::string rewrite_temp_name_in(const std::string& dir, const std::string& folder) {
  std::string flat = folder;
  for (char& c : flat)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  if (flat.size() > 200) flat.erase(0, flat.size() - 200);
  return dir + "orvrw" + flat;
}

FolderRewrite::Check FolderRewrite::lock_and_check(const FolderPrint& print) {
  if (!lock_.acquire(folder_, lock_wait_) && errno == EAGAIN) return Check::locked;
  switch (folder_change_since(folder_, print)) {
    case FolderChange::unchanged:
      return Check::unchanged;
    case FolderChange::grown:
      return Check::grown;
    case FolderChange::changed:
      return Check::changed;
  }
  return Check::changed;
}

bool FolderRewrite::lock_and_check(int64_t expected_size) {
  FolderPrint print;
  print.size = expected_size;
  return lock_and_check(print) == Check::unchanged;
}

bool FolderRewrite::create_temp(int64_t keep, const std::string& move_to) {
  if (move_to.find('\n') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  keep_ = keep;
  move_to_ = move_to;
  whole_name_ = rewrite_temp_name(folder_);
  temp_name_ = writing_name(folder_, task_number_);
  temp_ = platform::DosFile::create_exclusive(temp_name_, true);
  if (!temp_ && errno == EEXIST) {
    // Left by an earlier process of this number that was stopped while writing it.
    platform::remove_file(temp_name_);
    temp_ = platform::DosFile::create_exclusive(temp_name_, true);
  }
  if (temp_ && !write_header(*temp_, keep_, size_of(folder_), move_to_, fields_)) temp_.reset();
  contents_offset_ = fields_.contents;
  if (temp_) write_behind_ = std::make_unique<platform::WriteBehind>(temp_->fd());
  return temp_ != nullptr;
}

bool FolderRewrite::create_temp_elsewhere(const std::string& path, int64_t keep,
                                          const std::string& move_to) {
  keep_ = keep;
  move_to_ = move_to;
  whole_name_ = path;
  temp_name_ = writing_name(path, task_number_);
  platform::remove_file(temp_name_);
  temp_ = platform::DosFile::create_exclusive(temp_name_, true);
  if (temp_ && !write_header(*temp_, keep_, size_of(folder_), move_to_, fields_)) temp_.reset();
  contents_offset_ = fields_.contents;
  if (temp_) write_behind_ = std::make_unique<platform::WriteBehind>(temp_->fd());
  return temp_ != nullptr;
}

bool FolderRewrite::commit() {
  int behind_error = write_behind_ && !write_behind_->finish() ? write_behind_->error() : 0;
  write_behind_.reset();
  // The record of a folder that shrinks names what lies past its new end now, so that a
  // later start can tell whether the cut to the new length was made.
  bool written = temp_->flush();
  int64_t kept_length = moving() ? kept_length_ : temp_->size() - contents_offset_;
  if (written) {
    int64_t new_end = keep_ + kept_length;
    int64_t old_end = size_of(folder_);
    if (old_end > new_end) {
      auto folder = platform::DosFile::open(folder_, "rb");
      std::string print = hex_digits(folder ? range_print(*folder, new_end, old_end) : 0);
      written = temp_->write_at(print.data(), print.size(), fields_.tail_print) == print.size();
    }
  }
  // The folder moved to stays locked until the move is through, so that its size before the
  // move, which the record names, holds.
  platform::MailboxLock move_lock;
  int64_t moved_to_size = 0;
  if (written && moving()) {
    if (!move_lock.acquire(move_to_, lock_wait_, true)) {
      written = false;
    } else {
      moved_to_size = size_of(move_to_);
      std::string fields = padded(kept_length) + " " + padded(moved_to_size);
      written = temp_->write_at(fields.data(), fields.size(), fields_.kept_length) == fields.size();
    }
  }
  written = written && temp_->sync();
  int err = errno;
  bool closed = temp_->close();
  if (written && !closed) err = errno;
  if (behind_error != 0) {
    written = false;
    err = behind_error;
  }
  temp_.reset();
  if (!written || !closed) {
    // The new contents are not whole on disk: nothing to fall back on, the folder is as it was.
    platform::remove_file(temp_name_);
    temp_name_.clear();
    errno = err;
    return false;
  }
  if (!named_) {
    if (!platform::rename_file(temp_name_, whole_name_)) return false;
    temp_name_ = whole_name_;
    named_ = true;
    platform::sync_directory_of(whole_name_);
  }

  auto in = platform::DosFile::open(temp_name_, "rb");
  if (in && moving() &&
      !finish_move(*in, contents_offset_ + kept_length, move_to_, moved_to_size)) {
    // Nothing changed in the folder: the move is undone, and the folder is as it was.
    err = errno;
    platform::truncate_file(move_to_, uint64_t(moved_to_size));
    in.reset();
    platform::remove_file(temp_name_);
    platform::sync_directory_of(temp_name_);
    temp_name_.clear();
    errno = err;
    return false;
  }
  move_lock.release();
  auto folder = platform::DosFile::open(folder_, "r+b");
  if (!in || !folder) return false;
  // From here on the folder is no longer what it was until the copy is through.
  damaged_ = true;
  int64_t end = keep_ + kept_length;
  if (!copy_range(*in, contents_offset_, *folder, keep_, end - keep_) || !folder->sync() ||
      !folder->truncate(end) || !folder->sync()) {
    err = errno;
    folder->close();
    errno = err;
    return false;
  }
  if (!folder->close()) return false;
  damaged_ = false;
  in.reset();
  platform::remove_file(temp_name_);
  platform::sync_directory_of(temp_name_);
  temp_name_.clear();
  return true;
}

void FolderRewrite::abandon() {
  write_behind_.reset();
  temp_.reset();
  // A folder left half copied keeps the file it is finished from.
  if (!temp_name_.empty() && !damaged_) platform::remove_file(temp_name_);
  temp_name_.clear();
}

Recovery finish_interrupted_rewrite(const std::string& folder, const std::string& elsewhere,
                                    std::string* temp_r) {
  std::string whole = rewrite_temp_name(folder);
  if (!platform::file_exists(whole) && !elsewhere.empty() && platform::file_exists(elsewhere))
    whole = elsewhere;
  if (temp_r) *temp_r = whole;
  bool to_finish = platform::file_exists(whole);
  std::vector<std::string> unfinished = unfinished_temps(folder);
  if (!to_finish && unfinished.empty()) return Recovery::none;
  platform::MailboxLock lock;
  // Only a holder of the lock writes a temporary file: while we hold it, those there are
  // left over. Without one to finish, a lock that is busy now is not waited for.
  bool locked = lock.acquire(folder, to_finish ? std::chrono::seconds(30) : std::chrono::seconds(0),
                             to_finish);
  if (locked) {
    for (const std::string& name : unfinished) platform::remove_file(name);
  }
  if (!to_finish) return Recovery::none;
  if (!locked) return Recovery::failed;
  auto in = platform::DosFile::open(whole, "rb");
  if (!in) return platform::file_exists(whole) ? Recovery::failed : Recovery::none;
  Header h;
  auto out = platform::DosFile::open(folder, "r+b");
  if (!out || !read_header(*in, h)) return Recovery::failed;
  bool move = !h.moved_to.empty();
  if (move) {
    // The move first, exactly once: the folder's rewrite then takes the moved messages away.
    platform::MailboxLock move_lock;
    if (!move_lock.acquire(h.moved_to, std::chrono::seconds(30), true) ||
        !finish_move(*in, h.contents + h.kept_length, h.moved_to, h.moved_to_size))
      return Recovery::failed;
  }
  int64_t size = out->size();
  int64_t end = h.keep + (move ? h.kept_length : in->size() - h.contents);
  // Until the final cut the folder is at least as long as it was; the copy got as far as the
  // folder agrees with the new contents. Whatever lies past both was appended after the
  // program stopped, by an agent that does not honour the dot-lock.
  int64_t copied = std::min(common_length(*in, h.contents, *out, h.keep), end - h.keep);
  int64_t appended_at = std::max(h.old_size, h.keep + copied);
  if (h.keep + copied == end && h.old_size > end) {
    // Whether the old end is still there, as the record names it (a record of an older
    // program: as zeros).
    bool old_end_there =
        size >= h.old_size && (h.has_tail_print ? range_print(*out, end, h.old_size) == h.tail_print
                                                : all_zero(*out, end, h.old_size));
    if (!old_end_there) appended_at = end;  // the cut was made
  }
  if (size < h.keep || appended_at > std::max(size, end)) return Recovery::failed;
  std::string appended(size_t(std::max<int64_t>(0, size - appended_at)), '\0');
  if (out->read_at(appended.data(), appended.size(), appended_at) != appended.size())
    return Recovery::failed;
  if (!copy_range(*in, h.contents + copied, *out, h.keep + copied, end - h.keep - copied) ||
      out->write_at(appended.data(), appended.size(), end) != appended.size() ||
      !out->truncate(end + int64_t(appended.size())) || !out->sync() || !out->close())
    return Recovery::failed;
  in.reset();
  platform::remove_file(whole);
  platform::sync_directory_of(whole);
  return Recovery::finished;
}

}  // namespace orv
