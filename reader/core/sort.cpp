/*
 * Puts the folder's header records into the order the sortby option asks for. The index holds
 * owning pointers, so sorting moves pointers while the records stay where they are. sort_messages
 * takes the pointers out, sorts them beside precomputed keys and puts them back; thread order goes
 * through sort_into_threads, which also hands on the tree. Either way order_changes rises, and the
 * current message is found again by its index_number.
 */
#include "reader/core/sort.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/text/ascii_case.h"
#include "reader/config/sort_names.h"
#include "reader/core/address_tail.h"
#include "reader/core/reader.h"
#include "reader/core/thread_view.h"

namespace orv {

namespace {

// Narrowing a difference to -1, 0 or 1 keeps it whole in the int16_t of compare_messages: a time
// difference of 65536 cast directly would become 0, that is, equal.
int sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

using platform::text::ascii_lower;

std::string sender_key(Reader& reader, const MessageHeader& m) {
  std::string out;
  address_tail(reader, m.from(), out, m.to());
  return out;
}
// skip_reply_prefixes returns a view into the lowered temporary, so the copy has to be made within
// this same expression. Lowering comes first because the prefix test knows "re" in small letters
// only.
std::string subject_key(const MessageHeader& m) {
  return std::string(skip_reply_prefixes(ascii_lower(m.subject())));
}

int compare_received(const MessageHeader& a, const MessageHeader& b) {
  if (int d = a.received_year - b.received_year) return d;
  if (int d = a.received_month - b.received_month) return d;
  if (int d = a.received_day - b.received_day) return d;
  if (int d = a.received_hour - b.received_hour) return d;
  return a.received_minute - b.received_minute;
}

int compare_bytes(const std::string& a, const std::string& b) { return sign(a.compare(b)); }

// The comparison for the absolute sort code.
int compare_by(Reader& reader, int code, const MessageHeader& a, const MessageHeader& b) {
  switch (code) {
    case SORT_SENT:
      return sign(a.time_sent - b.time_sent);
    case SORT_RECEIVED:
      return sign(compare_received(a, b));
    case SORT_FROM:
      return compare_bytes(sender_key(reader, a), sender_key(reader, b));
    case SORT_LINES:
      return sign(int64_t(a.lines) - b.lines);
    case SORT_SUBJECT:
      return compare_bytes(subject_key(a), subject_key(b));
    case SORT_STATUS:
      return sign(int(a.status) - int(b.status));
    case SORT_MAILBOX:
    case SORT_THREADS:  // pairs have no thread order of their own; sort_messages builds it
      return sign(int64_t(a.index_number) - b.index_number);
    default:
      return 0;
  }
}

// Puts the first `count` records in thread order and shows their tree.
void sort_into_threads(Reader& reader, int count, bool newest_first) {
  FolderState& f = reader.folder;
  std::vector<const MessageHeader*> records(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) records[size_t(i)] = f.headers[size_t(i)].get();
  ThreadOrder threads = thread_messages(records, newest_first);
  std::vector<std::unique_ptr<MessageHeader>> moved(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) moved[size_t(i)] = std::move(f.headers[size_t(i)]);
  // threads.order[i] is the old position of the record that goes to place i: with {2, 0, 1} the
  // third record comes first. Each position must occur exactly once, or a slot would end up null.
  // The second vector is there because writing in place would overwrite records not yet moved.
  for (int i = 0; i < count; ++i)
    f.headers[size_t(i)] = std::move(moved[size_t(threads.order[size_t(i)])]);
  ++f.order_changes;
  // The tree describes the whole index; a part of it sorted alone has none to show.
  if (count != f.message_count) {
    clear_thread_view(reader);
    return;
  }
  set_thread_view(reader, std::move(threads.links), f.order_changes);
}

}  // namespace

// Expects lower-case text. Whatever stands between "re" and its colon goes too, so "re[2]: lunch"
// gives "lunch". The loop takes off repeats: "re: re: lunch" moves i from 0 to 4 to 8.
std::string_view skip_reply_prefixes(std::string_view subject) {
  auto skip_blanks = [](std::string_view s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
  };
  size_t i = skip_blanks(subject, 0);
  if (subject.substr(i, 2) != "re") return subject;
  while (subject.substr(i, 2) == "re") {
    size_t colon = subject.find(':', i + 2);
    if (colon == std::string_view::npos) return subject;
    i = skip_blanks(subject, colon + 1);
  }
  return subject.substr(i);
}

int16_t compare_messages(Reader& reader, int code, const MessageHeader& a, const MessageHeader& b) {
  int r = compare_by(reader, code < 0 ? -code : code, a, b);
  return int16_t(code < 0 ? -r : r);
}

void sort_messages(Reader& reader, int count, bool announce) {
  FolderState& f = reader.folder;
  const int sortby = reader.options.sortby;
  count = std::min(count, f.message_count);
  int remembered = 0;
  // Positions change in the sort but index_number travels with the record, so it serves to find
  // the current message again; 0 means there is nothing to restore.
  if (count > 0 && f.current > 0 && f.message(f.current))
    remembered = f.message(f.current)->index_number;
  if (announce && count > 30)
    reader.screen.show_error("Sorting messages by %s...", sort_name(sortby, 1).c_str());
  int abs_sortby = sortby < 0 ? -sortby : sortby;
  if (abs_sortby != SORT_THREADS) clear_thread_view(reader);
  if (count > 0 && abs_sortby == SORT_THREADS) {
    sort_into_threads(reader, count, sortby < 0);
  } else if (count > 1) {
    int code = sortby;
    int abs_code = code < 0 ? -code : code;
    bool keyed = abs_code == SORT_FROM || abs_code == SORT_SUBJECT;
    // Each message's key is worked out once and kept beside it, so that the comparisons read
    // the entries only, in order, not records spread over the heap: sender and subject as text,
    // the other orders as numbers compared first to second.
    struct Entry {
      int64_t first = 0, second = 0;
      std::unique_ptr<MessageHeader> record;
      std::string key;
    };
    std::vector<Entry> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      Entry& e = entries[size_t(i)];
      // From here until the entries are moved back these slots of the index are null, so the keys
      // must be worked out from the record at hand.
      e.record = std::move(f.headers[size_t(i)]);
      const MessageHeader& m = *e.record;
      switch (abs_code) {
        case SORT_FROM:
          e.key = sender_key(reader, m);
          break;
        case SORT_SUBJECT:
          e.key = subject_key(m);
          break;
        case SORT_SENT:
          e.first = m.time_sent;
          break;
        case SORT_RECEIVED:
          // Year, month, day, hour and minute in the order compare_received takes them.
          e.first = int64_t(m.received_year) * 65536 * 65536 +
                    int64_t(m.received_month + 32768) * 65536 + (m.received_day + 32768);
          // Adding 32768 maps -32768..32767 to 0..65535, one digit in base 65536, so a negative
          // field cannot borrow from the digit above it and upset the order. Going from 14:30 to
          // 15:00 raises second by 65536 - 30 = 65506.
          e.second = int64_t(m.received_hour + 32768) * 65536 + (m.received_minute + 32768);
          break;
        case SORT_LINES:
          e.first = m.lines;
          break;
        case SORT_STATUS:
          e.first = m.status;
          break;
        default:
          e.first = m.index_number;
          break;
      }
    }
    // A strict less-than: reversal negates r before the test, so equal entries give false both
    // ways round, as std::sort requires. The order among equal entries is not fixed.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      int r = keyed                  ? compare_bytes(a.key, b.key)
              : a.first != b.first   ? (a.first < b.first ? -1 : 1)
              : a.second != b.second ? (a.second < b.second ? -1 : 1)
                                     : 0;
      return (code < 0 ? -r : r) < 0;
    });
    for (int i = 0; i < count; ++i) f.headers[size_t(i)] = std::move(entries[size_t(i)].record);
    ++f.order_changes;
  }
  // Messages are numbered from 1 here. A current message beyond count is not found and keeps its
  // number, which still fits, since only the first count places were reordered.
  if (remembered != 0) {
    for (int i = 1; i <= count; ++i) {
      if (f.message(i)->index_number == remembered) {
        f.current = i;
        break;
      }
    }
  }
  reader.screen.clear_error();
}

std::string sort_name(int code, int form) {
  const SortNames* n = find_sort_names(code);
  if (!n) return "*UNKNOWN-SORT-PARAMETER*";
  return std::string(form == 0 ? n->padded : form == 10 ? n->short_name : n->long_name);
}

int sort_code_of(std::string_view short_name) {
  std::string wanted = ascii_lower(short_name);
  for (int code : {1, 2, 3, 4, 5, 6, 7, 8, -1, -2, -3, -4, -5, -6, -7, -8})
    if (ascii_lower(find_sort_names(code)->short_name) == wanted) return code;
  return 0;
}

void apply_sort_order(Reader& reader, int code) {
  // Stored first, because sort_messages takes its order from the option.
  reader.options.sortby = code;
  sort_messages(reader, reader.folder.message_count, true);
}

}  // namespace orv
