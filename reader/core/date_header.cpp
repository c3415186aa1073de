#include "reader/core/date_header.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "reader/core/date.h"

namespace orv {

namespace {

bool digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "+hhmm" / "-hhmm" as minutes east.
bool numeric_zone(std::string_view w, int& minutes_r) {
  if (w.size() != 5 || (w[0] != '+' && w[0] != '-') || !digits(w.substr(1))) return false;
  int hh = (w[1] - '0') * 10 + (w[2] - '0');
  int mm = (w[3] - '0') * 10 + (w[4] - '0');
  minutes_r = (w[0] == '-' ? -1 : 1) * (hh * 60 + mm);
  return true;
}

}  // namespace

bool parse_date_header(std::string_view value, MessageHeader& header, HeaderDraft& texts) {
  std::string low(value);
  for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
  // A comma may follow the weekday with or without a blank ("Wed,9 Feb").
  for (char& c : low) {
    if (c == ',') c = ' ';
  }
  auto w = split_words(low);
  size_t i = 0;
  std::string dayname;
  if (i < w.size() && !w[i].empty() && std::isalpha(static_cast<unsigned char>(w[i][0])) &&
      month_number(w[i]) < 0) {
    dayname = std::string(w[i].substr(0, 3));
    if (!dayname.empty()) dayname[0] = char(std::toupper(static_cast<unsigned char>(dayname[0])));
    ++i;
  }
  ScannedDate d;
  std::string zone_text;
  if (i < w.size() && digits(w[i])) {
    // day month year time [zone]
    if (i + 3 >= w.size()) return false;
    d.day = std::stoi(std::string(w[i].substr(0, 3)));
    d.month = month_number(w[i + 1]);
    d.year = parse_year_word(w[i + 2]);
    if (d.month < 0 || d.year < 0) return false;
    if (!parse_time_word(w[i + 3], d.hour, d.minute, d.second)) return false;
    if (i + 4 < w.size()) {
      std::string_view z = w[i + 4];
      int minutes = 0;
      if (numeric_zone(z, minutes)) {
        d.zone_minutes = minutes;
        zone_text = std::to_string(minutes);
      } else if (!z.empty() && z[0] != '(') {
        std::string name(z);
        if (i + 5 < w.size() && w[i + 5] == "dst") name += " dst";
        if (zone_offset(name, minutes)) d.zone_minutes = minutes;
        zone_text = name;
      }
    }
    if (d.day < 1 || d.day > days_in_month(d.month, d.year)) return false;
    d.time_sent =
        seconds_since_1970(d.year, d.month, d.day, d.hour, d.minute, d.second, d.zone_minutes);
  } else {
    if (!scan_month_first(w, i, d)) return false;
  }
  char buf[32];
  texts[HeaderField::dayname] = dayname;
  texts[HeaderField::month] = month_name(d.month);
  std::snprintf(buf, sizeof buf, "%d", d.day);
  texts[HeaderField::day] = buf;
  std::snprintf(buf, sizeof buf, "%02d", d.year);
  texts[HeaderField::year] = buf;
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour, d.minute, d.second);
  texts[HeaderField::time] = buf;
  texts[HeaderField::time_zone] = zone_text.substr(0, 11);
  header.time_sent = d.time_sent;
  return true;
}

bool parse_date_header(std::string_view value, MessageHeader& header) {
  HeaderDraft texts;
  texts.load(header);
  if (!parse_date_header(value, header, texts)) return false;
  texts.store(header);
  return true;
}

}  // namespace orv
