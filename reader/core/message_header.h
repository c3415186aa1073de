#pragma once
// One record of the message index: where a message sits in the folder file, its status and the
// header fields the reader shows and sorts by.
//
// The text fields are kept packed in one small block per record (a large folder holds a hundred
// thousand of them), so they are read through accessors and written through set(); each field
// keeps at most the number of characters its limit gives (a UTF-8 sequence is one character),
// longer values are cut.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Status flags of a message.
enum MessageStatus : uint16_t {
  ACTION = 0x0001,
  CONFIDENTIAL = 0x0002,
  DELETED = 0x0004,
  EXPIRED = 0x0008,
  FORM_LETTER = 0x0010,
  NEW = 0x0020,
  PRIVATE = 0x0040,
  TAGGED = 0x0080,
  URGENT = 0x0100,
  VISIBLE = 0x0200,
  UNREAD = 0x0400,
};

// exit_disposition values, set while leaving a folder.
enum ExitDisposition : uint8_t { UNDECIDED = 0, KEEP = 1, STORE = 2, DELETE = 3 };

// content_kind values.
enum ContentKind : uint8_t { PLAIN_TEXT = 0, NEEDS_MIME_VIEWER = 1, PGP_BLOCK = 2, PEM_BLOCK = 3 };

// The text fields, in record order, with the most characters each keeps.
enum class HeaderField : uint8_t {
  from,
  to,
  message_id,
  dayname,
  month,
  day,
  year,
  time,
  time_zone,
  subject,
  mailx_status,
};
inline constexpr size_t header_field_count = 11;
inline constexpr std::array<uint16_t, header_field_count> header_field_limit = {
    127, 127, 127, 7, 9, 2, 4, 47, 11, 127, 19};

// Ids of References (or In-Reply-To) kept per message, as hashes: the parent, and the
// grandparent to bridge a parent missing from the folder.
inline constexpr size_t kept_references = 2;

// Packed storage of the text fields: one heap block holding each field followed by a NUL.
class HeaderTexts {
 public:
  HeaderTexts() = default;
  HeaderTexts(const HeaderTexts& other);
  HeaderTexts& operator=(const HeaderTexts& other);
  HeaderTexts(HeaderTexts&&) noexcept = default;
  HeaderTexts& operator=(HeaderTexts&&) noexcept = default;

  std::string_view get(HeaderField f) const;
  const char* c_str(HeaderField f) const;
  void set(HeaderField f, std::string_view value);  // cut to the field's limit
  // Sets every field at once (one allocation); values are cut to their limits.
  void assign(const std::array<std::string_view, header_field_count>& values);
  void clear();
  size_t block_size() const { return block_size_; }

 private:
  std::unique_ptr<char[]> block_;
  std::array<uint16_t, header_field_count> end_{};  // offset of each field's NUL
  uint16_t block_size_ = 0;
};

struct MessageHeader {
  int32_t lines = 0;         // physical lines, counting the separator line
  uint16_t status = 0;       // MessageStatus bits
  int32_t index_number = 0;  // 1-based position in the folder file; kept when sorted
  uint8_t encrypted = 0;
  uint8_t exit_disposition = UNDECIDED;
  uint8_t status_changed = 0;
  uint8_t content_kind = PLAIN_TEXT;
  int64_t offset = 0;  // byte offset of the separator line in the file the reader works on
  // Delivery date from the separator line: month 0-11, year without 1900.
  int16_t received_month = 0, received_day = 0, received_year = 0, received_hour = 0,
          received_minute = 0;
  int64_t time_sent = 0;  // seconds since 1 January 1970, 00:00 GMT
  // Hashes of the last referenced ids, oldest first, 0 for none (threads.h).
  std::array<uint64_t, kept_references> references{};
  MessageHeader* next_in_list = nullptr;  // used only by the folder box's message list
  HeaderTexts texts;

  std::string_view from() const { return texts.get(HeaderField::from); }
  std::string_view to() const { return texts.get(HeaderField::to); }
  std::string_view message_id() const { return texts.get(HeaderField::message_id); }
  std::string_view dayname() const { return texts.get(HeaderField::dayname); }
  std::string_view month() const { return texts.get(HeaderField::month); }
  std::string_view day() const { return texts.get(HeaderField::day); }
  std::string_view year() const { return texts.get(HeaderField::year); }
  std::string_view time() const { return texts.get(HeaderField::time); }
  std::string_view time_zone() const { return texts.get(HeaderField::time_zone); }
  std::string_view subject() const { return texts.get(HeaderField::subject); }
  std::string_view mailx_status() const { return texts.get(HeaderField::mailx_status); }
  void set(HeaderField f, std::string_view value) { texts.set(f, value); }
};

}  // namespace orv
