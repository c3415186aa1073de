/*
 * Reads a mail date in either word order and writes its parts as texts, plus the time in seconds,
 * for one message. The words are cut once; a leading weekday is set aside, and then a digit word
 * selects the day-first branch, while anything else goes to scan_month_first. Both branches fill
 * the same ScannedDate, from which the texts are built in one place at the end.
 */
#include "reader/core/date_header.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/text/ascii_case.h"
#include "reader/core/date.h"

namespace orv {

namespace {

// "+hhmm" / "-hhmm" as minutes east.
bool numeric_zone(std::string_view w, int& minutes_r) {
  if (w.size() != 5 || (w[0] != '+' && w[0] != '-') || !all_digits(w.substr(1))) return false;
  int hh = (w[1] - '0') * 10 + (w[2] - '0');
  int mm = (w[3] - '0') * 10 + (w[4] - '0');
  // "-0530" gives -(5 * 60 + 30) = -330.
  minutes_r = (w[0] == '-' ? -1 : 1) * (hh * 60 + mm);
  return true;
}

}  // namespace

bool parse_date_header(std::string_view value, MessageHeader& header, HeaderDraft& texts) {
  // A comma may follow the weekday with or without a blank ("Wed,9 Feb").
  Words w = split_words(value, true);
  size_t i = 0;
  std::string_view weekday;
  // A month name is not taken for a weekday, so "Feb 9 ..." reaches the month-first scanner with i
  // still at 0.
  if (!w[0].empty() && std::isalpha(static_cast<unsigned char>(w[0][0])) &&
      month_number(w[0]) < 0) {
    weekday = w[0].substr(0, 3);
    ++i;
  }
  ScannedDate d;
  char zone_text[16];
  size_t zone_length = 0;
  if (all_digits(w[i])) {
    // day month year time [zone]
    if (i + 3 >= w.size() || w[i].size() > 2) return false;
    d.day = w[i].size() == 1 ? w[i][0] - '0' : (w[i][0] - '0') * 10 + (w[i][1] - '0');
    d.month = month_number(w[i + 1]);
    d.year = parse_year_word(w[i + 2]);
    if (d.month < 0 || d.year < 0) return false;
    if (!parse_time_word(w[i + 3], d.hour, d.minute, d.second)) return false;
    // Words past the end read as empty, so a missing zone leaves zone_length at 0 and the time
    // counts as GMT.
    std::string_view z = w[i + 4];
    int minutes = 0;
    if (numeric_zone(z, minutes)) {
      d.zone_minutes = minutes;
      std::string text;
      append_number(text, minutes);
      zone_length = text.copy(zone_text, 11);
    } else if (!z.empty() && z[0] != '(') {
      zone_length = z.copy(zone_text, 11);
      // " dst" is joined only while the name stays within 11 characters. A name not in the table
      // leaves zone_minutes at 0, but its lowered text is still stored below.
      if (platform::text::equal_ascii_blind(w[i + 5], "dst") && zone_length + 4 <= 11) {
        std::memcpy(zone_text + zone_length, " dst", 4);
        zone_length += 4;
      }
      for (size_t k = 0; k < zone_length; ++k)
        zone_text[k] = char(std::tolower(static_cast<unsigned char>(zone_text[k])));
      if (zone_offset(std::string_view(zone_text, zone_length), minutes)) d.zone_minutes = minutes;
    }
    if (d.day < 1 || d.day > days_in_month(d.month, d.year)) return false;
    d.time_sent =
        seconds_since_1970(d.year, d.month, d.day, d.hour, d.minute, d.second, d.zone_minutes);
  } else if (!scan_month_first(w, i, d)) {
    return false;
  }
  // The outputs are first touched here, after the last check that can fail; a new check must go
  // above this point to keep the contract.
  std::string& dayname = texts[HeaderField::dayname];
  dayname.assign(weekday);
  for (char& c : dayname) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (!dayname.empty()) dayname[0] = char(std::toupper(static_cast<unsigned char>(dayname[0])));
  texts[HeaderField::month] = month_name(d.month);
  std::string& day = texts[HeaderField::day];
  day.clear();
  append_number(day, d.day);
  std::string& year = texts[HeaderField::year];
  year.clear();
  append_number(year, d.year, 2);
  std::string& time = texts[HeaderField::time];
  time.clear();
  append_number(time, d.hour, 2);
  time += ':';
  append_number(time, d.minute, 2);
  time += ':';
  append_number(time, d.second, 2);
  texts[HeaderField::time_zone].assign(zone_text, zone_length);
  header.time_sent = d.time_sent;
  return true;
}

bool parse_date_header(std::string_view value, MessageHeader& header) {
  HeaderDraft texts;
  texts.load(header);
  // A refused value returns before the store, so the header keeps its texts.
  if (!parse_date_header(value, header, texts)) return false;
  texts.store(header);
  return true;
}

}  // namespace orv
