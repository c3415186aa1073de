#include "reader/core/date.h"

#include <array>
#include <cctype>
#include <string>

namespace orv {

namespace {

constexpr std::array<std::string_view, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Zone {
  std::string_view name;
  int minutes;
};
constexpr Zone zones[] = {
    {"ut", 0},       {"gmt", 0},       {"est", -300},  {"edt", -240},   {"cst", -360},
    {"cdt", -300},   {"mst", -420},    {"mdt", -360},  {"pst", -480},   {"pdt", -420},
    {"z", 0},        {"wet", 0},       {"wet dst", 60}, {"met", 60},    {"met dst", 120},
    {"eet", 120},    {"eet dst", 180}, {"bst", 60},    {"ast", -240},   {"adt", -180},
    {"nst", -210},   {"ndt", -150},    {"yst", -540},  {"ydt", -480},   {"hst", -600},
    {"jst", 540},    {"sst", 480},     {"nzst", 720},  {"nzdt", 780},   {"wst", 480},
    {"wdt", 540},
};

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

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
  char l[3];
  for (int i = 0; i < 3; ++i) l[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
  for (int m = 0; m < 12; ++m) {
    if (std::tolower(month_names[m][0]) == l[0] && month_names[m][1] == l[1] &&
        month_names[m][2] == l[2])
      return m;
  }
  return -1;
}

std::string_view month_name(int month) {
  return month >= 0 && month < 12 ? month_names[month] : std::string_view();
}

int days_in_month(int month, int year) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 1 && is_leap(year)) return 29;
  return days[month];
}

bool zone_offset(std::string_view name, int& minutes_r) {
  for (const auto& z : zones) {
    if (z.name == name) {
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
  if (word.size() <= 2) return y < 70 ? 2000 + y : 1900 + y;
  if (word.size() == 4 && y >= 1970) return y;
  return -1;
}

int64_t seconds_since_1970(int year, int month, int day, int hour, int minute, int second,
                           int zone_minutes) {
  int64_t days = 0;
  for (int y = 1970; y < year; ++y) days += is_leap(y) ? 366 : 365;
  for (int m = 0; m < month; ++m) days += days_in_month(m, year);
  days += day - 1;
  int64_t minutes = days * 1440 + hour * 60 + minute - zone_minutes;
  return minutes * 60 + second;
}

bool scan_month_first(const std::vector<std::string_view>& words, size_t i,
                      ScannedDate& date_r) {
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
    if (i + 1 < words.size() && words[i + 1] == "dst") {
      std::string two = std::string(words[i]) + " dst";
      zone_offset(two, minutes);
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
  if (date_r.day < 1 || date_r.day > days_in_month(date_r.month, date_r.year)) return false;
  date_r.time_sent = seconds_since_1970(date_r.year, date_r.month, date_r.day, date_r.hour,
                                        date_r.minute, date_r.second, date_r.zone_minutes);
  return true;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r'))
      ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' &&
           text[i] != '\r')
      ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace orv
