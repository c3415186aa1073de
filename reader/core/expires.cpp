/*
 * Decides whether an Expires: date has been reached. parse_moment turns the text into a Moment,
 * the current time is put into the same form, and both are reduced to one number for comparison.
 * Text that cannot be parsed leaves the status alone.
 */
#include "reader/core/expires.h"

#include <cctype>
#include <string>

#include "reader/core/date.h"
#include "reader/core/message_header.h"

namespace orv {

namespace {

// Does not check its input: callers must pass digits only.
int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

struct Moment {
  int year, month, day, hour, minute;  // full year, month 0-11
};

// `m` is reset and partly filled even when the result is false, so it may be used only after true.
bool parse_moment(std::string_view text, Moment& m) {
  Words w = split_words(text, true);
  m = Moment{0, 0, 0, 0, 0};
  if (w.size() == 1 && w[0].size() >= 10 && all_digits(w[0].substr(0, 10))) {
    // yymmddhhmm
    std::string_view d = w[0];
    m.year = parse_year_word(d.substr(0, 2));
    // Months count from 0, so "02" becomes 1.
    m.month = number(d.substr(2, 2)) - 1;
    m.day = number(d.substr(4, 2));
    m.hour = number(d.substr(6, 2));
    m.minute = number(d.substr(8, 2));
    return m.month >= 0 && m.month < 12 && m.day >= 1 && m.hour < 24 && m.minute < 60;
  }
  size_t i = 0;
  if (i < w.size() && std::isalpha(static_cast<unsigned char>(w[i][0])) && month_number(w[i]) < 0)
    ++i;  // weekday
  if (i + 2 >= w.size()) return false;
  std::string_view day, month, year, time;
  if (all_digits(w[i])) {  // day month year [time]
    day = w[i];
    month = w[i + 1];
    year = w[i + 2];
    if (i + 3 < w.size()) time = w[i + 3];
  } else {  // month day year [time], or month day time year
    month = w[i];
    day = w[i + 1];
    // A colon in the third word marks the order "Feb 9 10:30:00 1994", where the year comes last.
    if (w[i + 2].find(':') != std::string_view::npos && i + 3 < w.size()) {
      time = w[i + 2];
      year = w[i + 3];
    } else {
      year = w[i + 2];
      if (i + 3 < w.size()) time = w[i + 3];
    }
  }
  if (!all_digits(day)) return false;
  m.day = number(day.substr(0, 2));
  m.month = month_number(month);
  m.year = parse_year_word(year);
  if (m.month < 0 || m.year < 0 || m.day < 1) return false;
  if (!time.empty()) {
    int s = 0;
    // An unreadable time does not reject the date; it then counts from 00:00.
    if (!parse_time_word(time, m.hour, m.minute, s)) m.hour = m.minute = 0;
  }
  return true;
}

}  // namespace

void parse_expires(std::string_view text, uint16_t& status_r, const std::tm& now) {
  Moment m;
  if (!parse_moment(text, m)) return;
  Moment n{now.tm_year + 1900, now.tm_mon, now.tm_mday, now.tm_hour, now.tm_min};
  auto key = [](const Moment& x) {
    // The factor 32 leaves room for 31 days, so keys sort by date: within a year 31 January gives
    // 0 * 32 + 31 = 31 and 1 February gives 1 * 32 + 1 = 33.
    return ((((int64_t(x.year) * 12 + x.month) * 32 + x.day) * 24 + x.hour) * 60) + x.minute;
  };
  // The exact minute already counts as expired. The bit is only ever set here, not cleared.
  if (key(n) >= key(m)) status_r |= EXPIRED;
}

void parse_expires(std::string_view text, uint16_t& status_r) {
  std::time_t t = std::time(nullptr);
  std::tm now{};
  localtime_r(&t, &now);
  parse_expires(text, status_r, now);
}

}  // namespace orv
