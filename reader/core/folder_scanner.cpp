/*
 * Turns a folder's lines into index records, one state machine fed line by line. examine_line()
 * decides whether a line is a separator, which start_message() turns into the next record, and
 * otherwise passes it to header_line() or body_line(). Header texts gather in raw buffers over
 * continuation lines, are parsed by end_field() when the next field begins, and are made fit for
 * display by end_header(). Texts stay in draft_ until close_message() stores them in the record,
 * so finish() must be called after the last line or the last message stays incomplete.
 */
#include "reader/core/folder_scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/charset.h"
#include "common/encoded_words.h"
#include "platform/text/utf8.h"
#include "reader/core/date.h"
#include "reader/core/date_header.h"
#include "reader/core/expires.h"
#include "reader/core/from_header.h"
#include "reader/core/from_line.h"
#include "reader/core/mime_kind.h"

namespace orv {

namespace {

// A prefix test against a literal; the length is known here, so the compare stays inline.
template <size_t N>
bool starts(std::string_view s, const char (&prefix)[N]) {
  return s.size() >= N - 1 && std::memcmp(s.data(), prefix, N - 1) == 0;
}

// Header names are case-blind (RFC 5322 1.2.2); the literal is written in lower case.
template <size_t N>
bool starts_blind(std::string_view s, const char (&prefix)[N]) {
  if (s.size() < N - 1) return false;
  // N counts the literal's closing zero, so the loop stops one short of it. Only the line is
  // folded to lower case: a capital in the literal would never match.
  for (size_t i = 0; i + 1 < N; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A long unfolded subject, sender or To: header is cut here: far more than the index can
// show, and enough for a long name in encoded words.
constexpr size_t raw_subject_limit = 4096;

// The line without its first word and the blanks after it.
std::string_view after_first_word(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Into `out`, whose buffer is kept from message to message: at most 127 characters (a UTF-8
// sequence is one), control characters as ^ and a letter, bytes that are no UTF-8 as U+FFFD.
void shown_subject(std::string_view raw, std::string& out) {
  // `text` may end up a view of this buffer, so it has to outlive the if block below.
  thread_local std::string valid;
  std::string_view text = raw;
  if (!platform::text::is_valid_utf8(raw)) {
    valid = valid_utf8(raw);
    text = valid;
  }
  out.clear();
  size_t characters = 0;
  for (char c : text) {
    auto uc = static_cast<unsigned char>(c);
    // UTF-8 continuation bytes have the form 10xxxxxx. They are copied but not counted, so the cut
    // at 127 falls between characters and never inside one.
    bool starts_character = (uc & 0xC0) != 0x80;
    if (starts_character && characters >= 127) break;
    if (c == '\r' || c == '\n') continue;
    // Byte 7 becomes "^G" (7 + 64 = 71, 'G') and counts as two characters. When the '^' is already
    // the 127th, the letter is left out.
    if (uc < 32 && c != '\t') {
      out += '^';
      ++characters;
      if (characters < 127) {
        out += char(uc + 64);
        ++characters;
      }
    } else {
      out += c;
      if (starts_character) ++characters;
    }
  }
  out.resize(trim_right(out).size());
}

// A name or address as the index shows it: encoded words decoded, every run of blanks and
// control characters one blank, bytes that are no UTF-8 as U+FFFD, then cut to 127 characters.
// True when `text` is already as shown_name makes it (most names are): one scan, no copy.
bool shown_as_it_stands(std::string_view text) {
  if (text.empty()) return true;
  if (text.front() == ' ' || text.back() == ' ') return false;
  bool blank_before = false;
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 on go the long way even when they are valid UTF-8, so in what passes here
    // one byte is one character and the count needs no decoding.
    if (c < 32 || c >= 0x80 || (c == ' ' && blank_before)) return false;
    if (c == '=' && i + 1 < text.size() && text[i + 1] == '?') return false;
    blank_before = c == ' ';
    ++characters;
  }
  return characters <= 127;
}

void shown_name(std::string& text) {
  if (shown_as_it_stands(text)) return;
  thread_local std::string decoded, out;
  decoded = has_encoded_words(text) ? decode_encoded_words(text) : text;
  if (!platform::text::is_valid_utf8(decoded)) decoded = valid_utf8(decoded);
  out.clear();
  for (char c : decoded) {
    bool blank = static_cast<unsigned char>(c) < 32 || c == ' ';
    // Leading blanks are dropped because `out` is still empty, and a run keeps its first blank
    // only. One blank can remain at the end, which is removed after the loop.
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  out.resize(platform::text::prefix_characters(out, 127));
  // The swap leaves the caller's old buffer in `out` for the next call, so neither side has to
  // allocate afresh each time.
  text.swap(out);
}

// "22:02" or "15:44:05" as the index shows times: "10:02 pm", "12:05 am".
bool twelve_hour(std::string_view time, std::string& out) {
  // Seconds and whatever else follows the minutes are ignored. On false `out` is untouched, so the
  // caller can keep the time as it was written.
  int h = 0, m = 0;
  size_t i = 0;
  if (i >= time.size() || time[i] < '0' || time[i] > '9') return false;
  // The numbers come from the folder: they stop growing once they are out of range.
  while (i < time.size() && time[i] >= '0' && time[i] <= '9')
    h = std::min(h * 10 + (time[i++] - '0'), 100);
  if (i >= time.size() || time[i] != ':') return false;
  ++i;
  if (i >= time.size() || time[i] < '0' || time[i] > '9') return false;
  while (i < time.size() && time[i] >= '0' && time[i] <= '9')
    m = std::min(m * 10 + (time[i++] - '0'), 100);
  // The cap of 100 used above lies past both limits, so an overlong number is refused here instead
  // of overflowing.
  if (h > 23 || m > 59) return false;
  out.clear();
  // Hours 0 and 12 both show as 12: "00:05" gives "12:05 am", "12:05" gives "12:05 pm", and
  // "22:02" gives 22 % 12 = 10, "10:02 pm".
  append_number(out, h % 12 == 0 ? 12 : h % 12);
  out += ':';
  append_number(out, m, 2);
  out += h < 12 ? " am" : " pm";
  return true;
}

bool is_address_end(char c) { return c == ',' || c == '\n' || c == '\r'; }

}  // namespace

void collect_addressee(std::string_view text, std::string& to_r) {
  size_t quote = text.find('"');
  if (quote != std::string_view::npos) {
    if (!to_r.empty()) return;
    std::string_view rest = text.substr(quote + 1);
    // Without a closing quote find() returns npos, and the minimum then takes the rest of the text
    // up to the limit.
    to_r.assign(rest.substr(0, std::min<size_t>(rest.find('"'), raw_subject_limit)));
    return;
  }
  if (!to_r.empty()) return;
  size_t b = 0;
  while (b < text.size()) {
    size_t e = b;
    while (e < text.size() && !is_address_end(text[e])) ++e;
    std::string_view address = text.substr(b, e - b);
    while (!address.empty() && address.front() == ' ') address.remove_prefix(1);
    if (!address.empty()) {
      // parse_from_header() is given a whole header line, so the address gets a "From: " put
      // before it. An address that yields nothing lets the loop try the next one.
      thread_local std::string line;  // reused: one To: per message in a large folder
      line.assign("From: ");
      line.append(address.substr(0, raw_subject_limit));
      parse_from_header(line, to_r, raw_subject_limit);
      if (!to_r.empty()) return;
    }
    b = e + 1;
  }
}

FolderScanner::FolderScanner(FolderState& folder, bool incoming, bool add_new_only,
                             const Hooks& hooks)
    : headers_(folder.headers),
      max_headers_(&folder.max_headers),
      incoming_(incoming),
      hooks_(hooks) {
  // Records before first_new_ belong to the earlier scan. count_ starts there, so new messages are
  // numbered and stored after them.
  first_new_ = add_new_only ? folder.message_count : 0;
  count_ = first_new_;
  // An add-new scan continues a folder already known to be one.
  if (add_new_only && first_new_ > 0) first_line_rule_ = false;
}

FolderScanner::FolderScanner(std::vector<std::unique_ptr<MessageHeader>>& records, bool incoming,
                             bool first_part, const Hooks& hooks)
    : headers_(records), max_headers_(nullptr), incoming_(incoming), hooks_(hooks) {
  first_new_ = 0;
  count_ = 0;
  first_line_rule_ = first_part;
}

void FolderScanner::end_field() {
  // raw_from_ still holds the field's name, as the parser is given the full line, while raw_to_
  // holds the value alone.
  if (in_from_) parse_from_header(raw_from_, draft_[HeaderField::from], raw_subject_limit);
  if (in_to_list_) collect_addressee(raw_to_, draft_[HeaderField::to]);
  // Clearing the flags makes a second call harmless and keeps later continuation lines out of a
  // finished field.
  in_from_ = in_to_list_ = in_subject_ = in_references_ = in_in_reply_to_ = false;
}

void FolderScanner::end_header() {
  // The header can end at a blank line, at a line without a colon or when the message closes. The
  // flag lets the work below run once per message.
  if (!in_header_) return;
  end_field();
  in_header_ = false;
  // References: wins over In-Reply-To:, of which just the first id is taken.
  if (references_.any()) {
    current_->references = references_.ids();
  } else if (in_reply_to_.any()) {
    current_->references = {};
    current_->references[0] = in_reply_to_.ids()[0];
  }
  if (subject_seen_) {
    if (has_encoded_words(raw_subject_)) {
      shown_subject(decode_encoded_words(raw_subject_), draft_[HeaderField::subject]);
    } else {
      shown_subject(raw_subject_, draft_[HeaderField::subject]);
    }
  }
  shown_name(draft_[HeaderField::from]);
  shown_name(draft_[HeaderField::to]);
  std::string& year = draft_[HeaderField::year];
  // At most six digits keeps atoi() in range. A year that is not all digits stays as it was read.
  if (!year.empty() && year.find_first_not_of("0123456789") == std::string::npos &&
      year.size() <= 6) {
    int y = std::atoi(year.c_str());
    // "1998" becomes 98. "2003" becomes 103, then 3, and is shown as "03". A two-digit year passes
    // through both steps unchanged.
    if (y >= 100) y -= 1900;
    if (y >= 100) y %= 100;  // years from 2000 on are shown with two digits too
    if (y >= 0) {
      year.clear();
      append_number(year, y, 2);
    }
  }
  if (twelve_hour(draft_[HeaderField::time], shown_time_))
    draft_[HeaderField::time].swap(shown_time_);
}

void FolderScanner::close_message() {
  // The first message has nothing before it to close, and the flag also keeps a draft from being
  // stored twice.
  if (!draft_open_) return;
  end_header();
  draft_.store(*current_);
  draft_open_ = false;
}

void FolderScanner::start_message(int64_t offset, bool mmdf) {
  // This must come first: it finishes the previous record through current_ and draft_, which are
  // both taken over below.
  close_message();
  if (count_ >= int(headers_.size())) {
    // Growing moves the pointers and not the records, so a MessageHeader* held elsewhere stays
    // valid.
    headers_.resize(headers_.size() + 25);
    if (max_headers_) *max_headers_ = int(headers_.size());
  }
  auto& slot = headers_[size_t(count_)];
  if (!slot) slot = std::make_unique<MessageHeader>();
  MessageHeader& m = *slot;
  // The counter already includes the separator that has just been met, which stands in for the
  // message's own, uncounted because the counter is set to 0 after it. A "From " line followed by
  // 9 lines reaches 10 at the next separator.
  if (count_ > first_new_) headers_[size_t(count_ - 1)]->lines = line_counter_;

  if (mmdf) {
    // An MMDF separator carries no sender or date, so everything taken from a "From " line is
    // emptied. Slots are reused and would otherwise show an older message's values.
    draft_.clear();
    m.received_month = m.received_day = m.received_year = m.received_hour = m.received_minute = 0;
    m.time_sent = 0;
  } else {
    // A swap instead of a copy: next_ is left with the old texts, which examine_line() clears
    // before it tries another line.
    draft_.text.swap(next_.text);
    m.received_month = next_numbers_.received_month;
    m.received_day = next_numbers_.received_day;
    m.received_year = next_numbers_.received_year;
    m.received_hour = next_numbers_.received_hour;
    m.received_minute = next_numbers_.received_minute;
    m.time_sent = next_numbers_.time_sent;
  }
  draft_[HeaderField::subject].clear();
  draft_[HeaderField::to].clear();
  draft_[HeaderField::mailx_status].clear();
  draft_[HeaderField::message_id] = "<no.id>";
  m.offset = offset;
  m.index_number = count_ + 1;
  // Mail in the incoming mailbox counts as new and unread until a Status: line says otherwise.
  m.status = incoming_ ? uint16_t(NEW | UNREAD | VISIBLE) : uint16_t(VISIBLE);
  m.encrypted = 0;
  m.exit_disposition = UNDECIDED;
  m.status_changed = 0;
  m.content_kind = PLAIN_TEXT;
  m.lines = 0;
  m.next_in_list = nullptr;
  m.references = {};
  references_.reset();
  in_reply_to_.reset();
  current_ = &m;
  draft_open_ = true;
  ++count_;
  line_counter_ = 0;
  in_header_ = true;
  in_to_list_ = false;
  in_from_ = false;
  subject_seen_ = false;
  in_subject_ = false;
  raw_subject_.clear();
  if (hooks_.message_found) hooks_.message_found(count_, hooks_.context);
}

bool FolderScanner::examine_line(std::string_view s, int64_t offset) {
  ++line_counter_;
  if (first_line_rule_) {
    // Blank lines at the top are skipped and leave the rule in force for the line after them.
    if (s.empty()) return true;
    first_line_rule_ = false;
    if (incoming_ && starts(s, "Forward to ")) {
      forwarding_ = true;
      return true;
    }
    if (!starts(s, "From ") && !starts(s, "\001\001")) return false;
  }

  bool unix_separator = s.size() >= 5 && s[0] == 'F' && starts(s, "From ");
  bool mmdf_separator = s.size() >= 2 && s[0] == '\001' && s[1] == '\001';
  if (unix_separator || mmdf_separator) {
    bool begins = false;
    if (mmdf_separator) {
      saw_mmdf_ = true;
      // MMDF puts the same line before and after a message, so the separators alternate: the first
      // opens a message, the second only closes it.
      in_mmdf_ = !in_mmdf_;
      begins = in_mmdf_;
    } else {
      // Tried in next_ and not in draft_, because a body line may also begin with "From " and
      // draft_ still belongs to the open message.
      next_.clear();
      begins = parse_from_line(s, next_numbers_, next_);
    }
    if (begins) {
      start_message(offset, mmdf_separator);
      return true;
    }
    if (count_ == 0) {
      // Before the first message only a forwarding notice may stand.
      return forwarding_;
    }
    if (mmdf_separator) return true;
    // A "From " line that is not a separator is an ordinary line of the message.
  } else if (count_ == first_new_ && current_ == nullptr) {
    // Lines before the first separator: only after a forwarding notice, and not examined.
    return forwarding_ || count_ > 0;
  }
  // Reached without a message in an add-new scan, when a "From " line that is no separator comes
  // before the first new one.
  if (current_ == nullptr) return true;
  if (in_header_) {
    header_line(s);
  } else {
    body_line(s);
  }
  return true;
}

void FolderScanner::add_to_subject(std::string_view text) { add_cut(raw_subject_, text); }

void FolderScanner::add_cut(std::string& raw, std::string_view text) {
  // Once the limit is reached further text is dropped, which bounds the memory that one endless
  // header can take.
  if (raw.size() >= raw_subject_limit) return;
  raw.append(text.substr(0, raw_subject_limit - raw.size()));
}

void FolderScanner::add_to_field(std::string_view text) {
  // At most one of these flags is set, since end_field() clears them all before another field
  // starts.
  if (in_subject_) add_to_subject(text);
  if (in_from_) add_cut(raw_from_, text);
  if (in_to_list_) add_cut(raw_to_, text);
  if (in_references_) references_.feed(text);
  if (in_in_reply_to_) in_reply_to_.feed(text);
}

bool FolderScanner::rest_of_header_line(std::string_view part) {
  ++line_counter_;
  if (current_ == nullptr || !in_header_) return true;
  // The part is joined without a blank, so a word or message id split between two parts becomes
  // whole again.
  add_to_field(part);
  return true;
}

void FolderScanner::header_line(std::string_view s) {
  MessageHeader& m = *current_;
  bool continuation = !s.empty() && (s[0] == ' ' || s[0] == '\t');
  // A field's value is parsed once it is whole: unfolded over its continuation lines.
  if (!continuation) end_field();
  if (s.empty()) {
    end_header();
    return;
  }
  char first = s[0] >= 'A' && s[0] <= 'Z' ? char(s[0] - 'A' + 'a') : s[0];
  switch (first) {
    case '>':
      // Has to stand before the ">From" test, which would match ">From:" as well.
      if (starts_blind(s, ">from:")) {
        raw_from_.clear();
        add_cut(raw_from_, s);
        in_from_ = true;
        return;
      }
      if (starts(s, ">From")) {
        parse_forwarded_from(s, draft_);
        return;
      }
      break;
    case 's':
    case 'r':
      if (starts_blind(s, "subject:") || starts_blind(s, "subj:") || starts_blind(s, "re:")) {
        // The first subject line wins, and "Re:" counts as one. For a later one in_subject_ stays
        // off, so its continuation lines are dropped too.
        if (!subject_seen_) {
          subject_seen_ = true;
          in_subject_ = true;
          raw_subject_.clear();
          add_to_subject(after_first_word(s));
        }
        return;
      }
      if (starts_blind(s, "references:")) {
        references_.reset();
        references_.feed(s.substr(11));
        in_references_ = true;
        return;
      }
      if (starts_blind(s, "sensitivity: 2")) {
        m.status |= PRIVATE;
        return;
      }
      if (starts_blind(s, "sensitivity: 3")) {
        m.status |= CONFIDENTIAL;
        return;
      }
      if (starts_blind(s, "status:")) {
        std::string_view v = trim_right(after_first_word(s).substr(0, 19));
        draft_[HeaderField::mailx_status].assign(v);
        // R means read and O means old but not read. R is tested first, so "RO" clears both flags,
        // while "O" alone clears NEW and sets UNREAD.
        if (v.find('R') != std::string_view::npos) {
          m.status &= uint16_t(~(NEW | UNREAD));
        } else if (v.find('O') != std::string_view::npos) {
          m.status = uint16_t((m.status & ~NEW) | UNREAD);
        }
        return;
      }
      break;
    case 'f':
      if (starts_blind(s, "from:")) {
        raw_from_.clear();
        add_cut(raw_from_, s);
        in_from_ = true;
        return;
      }
      break;
    case 'm':
      if (starts_blind(s, "message-id:")) {
        draft_[HeaderField::message_id].assign(s.size() > 12 ? s.substr(12) : "");
        return;
      }
      break;
    case 'e':
      if (starts_blind(s, "expires:")) {
        uint16_t status = m.status;
        parse_expires(s.size() > 9 ? s.substr(9) : std::string_view(), status);
        m.status = status;
        return;
      }
      break;
    case 'd':
      if (starts_blind(s, "date:")) {
        parse_date_header(after_first_word(s), m, draft_);
        return;
      }
      break;
    case 'p':
      if (starts_blind(s, "priority: urgent")) {
        m.status |= URGENT;
        return;
      }
      break;
    case 'i':
      if (starts_blind(s, "importance: 2")) {
        m.status |= URGENT;
        return;
      }
      if (starts_blind(s, "in-reply-to:")) {
        in_reply_to_.reset();
        in_reply_to_.feed(s.substr(12));
        in_in_reply_to_ = true;
        return;
      }
      break;
    case 'c':
      // Tested before the general content-type: case below, which would otherwise take this line.
      if (starts_blind(s, "content-type: mailform")) {
        m.status |= FORM_LETTER;
        return;
      }
      if (starts_blind(s, "content-type:")) {
        std::string_view type = after_first_word(s);
        // Parameters are cut off: "text/html; charset=utf-8" leaves "text/html". Without a
        // semicolon find() gives npos and the whole value stays.
        type = trim_right(type.substr(0, type.find(';')));
        if (needs_mime_viewer(type)) m.content_kind = NEEDS_MIME_VIEWER;
        return;
      }
      break;
    case 'a':
      if (starts_blind(s, "action:")) {
        m.status |= ACTION;
        return;
      }
      break;
    case 't':
      if (starts_blind(s, "to:")) {
        // Unlike the subject, the last To: line wins. The field has to be emptied for that,
        // because collect_addressee() leaves a filled one alone.
        draft_[HeaderField::to].clear();
        raw_to_.clear();
        add_cut(raw_to_, s.substr(3));
        in_to_list_ = true;
        return;
      }
      break;
    default:
      break;
  }
  if (continuation) {
    // The leading blank goes along with the text and keeps the words on both sides of the fold
    // apart.
    add_to_field(s);
    return;
  }
  // A line without a colon cannot be a header field, so the header ends here even when no blank
  // line follows it. Unknown fields with a colon are passed over.
  if (s.find(':') == std::string_view::npos) end_header();
}

void FolderScanner::body_line(std::string_view s) {
  if (s.empty()) return;
  // line() lets only body lines starting with 'F', '\001', '[' or '-' through to here. A marker
  // with another first character must be added to that test too.
  if (s[0] == '[') {
    if (starts(s, "[encode]")) current_->encrypted = 1;
  } else if (s[0] == '-') {
    if (starts(s, "-----BEGIN PGP")) {
      // This replaces what a Content-Type: line has set, and with several such blocks the last one
      // decides.
      current_->content_kind = PGP_BLOCK;
    } else if (starts(s, "-----BEGIN PRIVACY")) {
      current_->content_kind = PEM_BLOCK;
    }
  }
}

int FolderScanner::finish() {
  // No separator follows the last message, so the 1 that it would have added is added here.
  // Nothing is touched when this scan found no message.
  if (count_ > first_new_) headers_[size_t(count_ - 1)]->lines = line_counter_ + 1;
  close_message();
  return count_;
}

}  // namespace orv
