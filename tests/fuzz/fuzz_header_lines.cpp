// Each line of the input through the one-line header parsers: the From_ line, a forwarded
// ">From" line, Date:, From: and Expires:, with the contracts each one states.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/text/utf8.h"
#include "reader/core/date_header.h"
#include "reader/core/expires.h"
#include "reader/core/from_header.h"
#include "reader/core/from_line.h"
#include "reader/core/message_header.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Flattens the sent time and the header texts into one string for comparing, and checks each text
// against its limit on the way. That is why one_line also calls it where it drops the result.
std::string texts_of(const orv::MessageHeader& h) {
  std::string out = std::to_string(h.time_sent);
  for (size_t k = 0; k < orv::header_field_count; ++k) {
    std::string_view text = h.texts.get(orv::HeaderField(k));
    // Limits count characters, a UTF-8 sequence as one.
    ORV_FUZZ_CHECK(
        platform::text::prefix_characters(text, orv::header_field_limit[k]) == text.size(),
        "a header text over its limit");
    out += '|';
    out += text;
  }
  return out;
}

// One header goes through the From_, forwarded and Date: parsers in turn, so each later one starts
// from what the earlier ones left in it.
void one_line(std::string_view line) {
  orv::MessageHeader header;
  orv::parse_from_line(line, header);
  texts_of(header);
  orv::parse_forwarded_from(line, header);
  texts_of(header);

  std::string before = texts_of(header);
  if (!orv::parse_date_header(line, header))
    ORV_FUZZ_CHECK(texts_of(header) == before, "parse_date_header changed a header it refused");

  // Starts non-empty, so a parser that leaves the sender alone also passes the check.
  std::string from = "unchanged";
  orv::parse_from_header(line, from);
  ORV_FUZZ_CHECK(!from.empty() && platform::text::prefix_characters(from, 127) == from.size(),
                 "parse_from_header gave an empty or long sender");

  std::tm now{};
  // A fixed clock, so an input gives the same result on every run. tm_year counts from 1900 and
  // tm_mon from 0, so 11 is December.
  now.tm_year = 126, now.tm_mon = 11, now.tm_mday = 24, now.tm_hour = 12;
  // Starts once with no bits set and once with all but 0x0008, to catch bits wrongly set as well
  // as wrongly cleared. Masking EXPIRED out of both sides leaves that flag free to change.
  for (uint16_t status : {uint16_t(0), uint16_t(0xfff7)}) {
    uint16_t s = status;
    orv::parse_expires(line, s, now);
    ORV_FUZZ_CHECK((s & ~orv::EXPIRED) == (status & ~orv::EXPIRED),
                   "parse_expires changed other bits");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    size_t end = text.find('\n');
    one_line(text.substr(0, end));
    // The last line may lack a newline. Without this break, end + 1 would wrap to 0, nothing would
    // be removed and the loop would never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}
