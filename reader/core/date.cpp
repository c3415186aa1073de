/*
 * Turns the words of a date into calendar fields and into seconds since 1970. split_words cuts a
 * line into views of the caller's text; scan_month_first walks those words, handing them to
 * month_number, parse_time_word, zone_offset and parse_year_word, and ends in seconds_since_1970.
 * Months run from 0 to 11 throughout, while days start at 1. No state is kept between calls, so
 * the helpers can also be used singly.
 */
#include "reader/core/date.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/text/ascii_case.h"

namespace orv {

using platform::text::ascii_lower;
using platform::text::equal_ascii_blind;

namespace {

constexpr std::array<std::string_view, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Zone {
  std::string_view name;
  int minutes;
};
// The names must stay in lower case, because zone_offset compares a lowered first letter directly
// with the table's.
constexpr Zone zones[] = {
    {"ut", 0},     {"gmt", 0},       {"est", -300},   {"edt", -240}, {"cst", -360},
    {"cdt", -300}, {"mst", -420},    {"mdt", -360},   {"pst", -480}, {"pdt", -420},
    {"z", 0},      {"wet", 0},       {"wet dst", 60}, {"met", 60},   {"met dst", 120},
    {"eet", 120},  {"eet dst", 180}, {"bst", 60},     {"ast", -240}, {"adt", -180},
    {"nst", -210}, {"ndt", -150},    {"yst", -540},   {"ydt", -480}, {"hst", -600},
    {"jst", 540},  {"sst", 480},     {"nzst", 720},   {"nzdt", 780}, {"wst", 480},
    {"wdt", 540},
};

// Expects digits only; the callers test with all_digits first. Stopping at 100000 after each step
// keeps n * 10 within an int however long the word is.
int to_number(std::string_view s) {
  int n = 0;
  for (char c : s) {
    n = n * 10 + (c - '0');
    if (n > 100000) return 100000;
  }
  return n;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

int month_number(std::string_view name) {
  if (name.size() < 3) return -1;
  // Three letters packed into one number, compared with the table's; most words tried here
  // are weekdays and years, so the cheap test matters.
  constexpr auto key = [](char a, char b, char c) {
    return (uint32_t(uint8_t(ascii_lower(a))) << 16) | (uint32_t(uint8_t(ascii_lower(b))) << 8) |
           uint32_t(uint8_t(ascii_lower(c)));
  };
  // Built at compile time: "Feb" becomes 0x666562, and as both sides are lowered, "FEBRUARY" gives
  // the same number.
  static constexpr std::array<uint32_t, 12> keys = [&] {
    std::array<uint32_t, 12> k{};
    for (int m = 0; m < 12; ++m)
      k[m] = key(month_names[m][0], month_names[m][1], month_names[m][2]);
    return k;
  }();
  uint32_t k = key(name[0], name[1], name[2]);
  for (int m = 0; m < 12; ++m) {
    if (keys[m] == k) return m;
  }
  return -1;
}

std::string_view month_name(int month) {
  return month >= 0 && month < 12 ? month_names[month] : std::string_view();
}

int days_in_month(int month, int year) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month 1 is February; month itself is not checked, so callers must pass 0-11.
  if (month == 1 && is_leap(year)) return 29;
  return days[month];
}

bool zone_offset(std::string_view name, int& minutes_r) {
  if (name.empty()) return false;
  char first = ascii_lower(name[0]);
  for (const auto& z : zones) {
    // minutes_r is written only on a match, so a caller that sets it to 0 first gets 0 for an
    // unknown zone.
    if (z.name[0] == first && equal_ascii_blind(z.name, name)) {
      minutes_r = z.minutes;
      return true;
    }
  }
  return false;
}

bool parse_time_word(std::string_view word, int& hour_r, int& minute_r, int& second_r) {
  hour_r = minute_r = second_r = 0;
  if (all_digits(word)) {  // a bare number is minutes
    minute_r = to_number(word);
    return minute_r <= 59;
  }
  size_t c1 = word.find(':');
  if (c1 == std::string_view::npos) return false;
  std::string_view h = word.substr(0, c1);
  std::string_view rest = word.substr(c1 + 1);
  size_t c2 = rest.find(':');
  std::string_view m = rest.substr(0, c2);
  std::string_view s = c2 == std::string_view::npos ? std::string_view() : rest.substr(c2 + 1);
  // An empty part fails all_digits, so "10:" and "10:20:" are refused; in "1:2:3:4" the seconds
  // part is "3:4", which fails as well.
  if (!all_digits(h) || h.size() > 2 || !all_digits(m) || m.size() > 2) return false;
  if (c2 != std::string_view::npos && (!all_digits(s) || s.size() > 2)) return false;
  hour_r = to_number(h);
  minute_r = to_number(m);
  second_r = s.empty() ? 0 : to_number(s);
  return hour_r <= 23 && minute_r <= 59 && second_r <= 59;
}

int parse_year_word(std::string_view word) {
  if (!all_digits(word)) return -1;
  int y = to_number(word);
  // "69" gives 2069 and "70" gives 1970; a word of three digits falls through to -1.
  if (word.size() <= 2) return y < 70 ? 2000 + y : 1900 + y;
  if (word.size() == 4 && y >= 1970) return y;
  return -1;
}

int64_t seconds_since_1970(int year, int month, int day, int hour, int minute, int second,
                           int zone_minutes) {
  int64_t days = 0;
  // Whole years, counting leap days (Gregorian rule).
  auto leaps_before = [](int y) { return (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
  // For 1 March 1972 the whole years give 2 * 365 days and no leap day, then January and February
  // add 31 + 29, which makes 790. The leap day of the year itself comes in through days_in_month.
  days += int64_t(year - 1970) * 365 + (leaps_before(year) - leaps_before(1970));
  for (int m = 0; m < month; ++m) days += days_in_month(m, year);
  days += day - 1;
  // The zone counts east, so it is subtracted: 12:00 "est" (-300) is 17:00 GMT.
  int64_t minutes = days * 1440 + hour * 60 + minute - zone_minutes;
  return minutes * 60 + second;
}

bool scan_month_first(const Words& words, size_t i, ScannedDate& date_r) {
  date_r = ScannedDate{};
  if (i >= words.size()) return false;
  date_r.month = month_number(words[i]);
  if (date_r.month < 0 || ++i >= words.size() || !all_digits(words[i])) return false;
  date_r.day = to_number(words[i]);
  if (++i >= words.size()) return false;
  if (!parse_time_word(words[i], date_r.hour, date_r.minute, date_r.second)) return false;
  ++i;
  // An optional zone, one word or two ("met dst"); an unknown zone word counts as 0.
  if (i < words.size() && !all_digits(words[i])) {
    int minutes = 0;
    // The two words are joined with one blank, as the table spells them. Cutting the first to 11
    // characters leaves room in two[16] for the 4 added ones.
    if (i + 1 < words.size() && equal_ascii_blind(words[i + 1], "dst")) {
      char two[16];
      size_t n = std::min<size_t>(words[i].size(), 11);
      std::memcpy(two, words[i].data(), n);
      std::memcpy(two + n, " dst", 4);
      zone_offset(std::string_view(two, n + 4), minutes);
      i += 2;
    } else {
      zone_offset(words[i], minutes);
      ++i;
    }
    date_r.zone_minutes = minutes;
  }
  if (i >= words.size()) return false;
  date_r.year = parse_year_word(words[i]);
  if (date_r.year < 0) return false;
  // The day can be checked only now, since 29 February depends on the year, which comes last.
  if (date_r.day < 1 || date_r.day > days_in_month(date_r.month, date_r.year)) return false;
  date_r.time_sent = seconds_since_1970(date_r.year, date_r.month, date_r.day, date_r.hour,
                                        date_r.minute, date_r.second, date_r.zone_minutes);
  return true;
}

void append_number(std::string& out, int n, int min_digits) {
  char digits[12];
  int len = 0;
  bool negative = n < 0;
  // Negating in unsigned arithmetic also works for the lowest int, whose positive value does not
  // fit an int.
  unsigned u = negative ? 0u - unsigned(n) : unsigned(n);
  do {
    digits[len++] = char('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) out += '-';
  for (int i = len; i < min_digits; ++i) out += '0';
  while (len > 0) out += digits[--len];
}

Words split_words(std::string_view text, bool commas_too) {
  Words words;
  auto blank = [commas_too](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || (commas_too && c == ',');
  };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    if (i > start) {
      // Words beyond the capacity are counted but not stored. The stored ones are views, so text
      // must outlive the result.
      if (words.count < Words::capacity) words.word[words.count] = text.substr(start, i - start);
      ++words.count;
    }
  }
  return words;
}

bool all_digits(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace orv
