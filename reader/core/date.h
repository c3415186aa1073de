#pragma once
// Dates as the folder reader meets them: month names, the zone table, time words, and the
// seconds since 1 January 1970 that the index sorts by.
//
// Contract: the parsing helpers return false (or -1) for text they do not accept and leave
// their outputs unspecified then.

#include <array>
#include <cstdint>
#include <string_view>

namespace orv {

// 0-11 for a name whose first three letters (any case) name a month, else -1.
int month_number(std::string_view name);
// "Jan" ... "Dec".
std::string_view month_name(int month);
// Days in `month` (0-11) of `year` (full year).
int days_in_month(int month, int year);

// Minutes east of GMT of a zone name (any case, "wet dst" with its blank); false when the
// name is not in the table.
bool zone_offset(std::string_view name, int& minutes_r);

// True for a non-empty word of decimal digits only.
bool all_digits(std::string_view word);

// A time word hh:mm or hh:mm:ss (hours 0-23, minutes and seconds 0-59); a bare number is
// taken as minutes.
bool parse_time_word(std::string_view word, int& hour_r, int& minute_r, int& second_r);

// A year word: four digits from 1970 on, or two digits (below 70 counted from 2000, else from
// 1900). Returns the full year or -1.
int parse_year_word(std::string_view word);

// Seconds since 1 January 1970 00:00 GMT of a local date with its zone offset (minutes east).
int64_t seconds_since_1970(int year, int month, int day, int hour, int minute, int second,
                           int zone_minutes);

struct ScannedDate {
  int year = 0;   // full year
  int month = 0;  // 0-11
  int day = 0;
  int hour = 0, minute = 0, second = 0;
  int zone_minutes = 0;
  int64_t time_sent = 0;
};

// The words of a line, split at blanks and tabs (and line ends). At most `capacity` are kept;
// `count` goes on counting beyond, so callers can tell a line with too many words.
struct Words {
  static constexpr size_t capacity = 16;
  std::array<std::string_view, capacity> word;
  size_t count = 0;
  size_t size() const { return count < capacity ? count : capacity; }
  std::string_view operator[](size_t i) const { return i < size() ? word[i] : std::string_view(); }
};
Words split_words(std::string_view text, bool commas_too = false);

// "%d" and "%02d" without the printf machinery (the folder reader formats a few per message).
void append_number(std::string& out, int n, int min_digits = 1);

// The month-first scanner shared by the From_ line and Date: headers: month, day, time, an
// optional zone word (or two words such as "met dst"), and a year, any case.
// False when no year word was found or a word is out of range.
bool scan_month_first(const Words& words, size_t first, ScannedDate& date_r);

}  // namespace orv
