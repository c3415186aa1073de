#pragma once
// Dates as the folder reader meets them: month names, the zone table, time words, and the
// seconds since 1 January 1970 that the index sorts by.
//
// Contract: the parsing helpers return false (or -1) for text they do not accept and leave
// their outputs unspecified then.

#include <cstdint>
#include <string_view>
#include <vector>

namespace orv {

// 0-11 for a name whose first three letters (any case) name a month, else -1.
int month_number(std::string_view name);
// "Jan" ... "Dec".
std::string_view month_name(int month);
// Days in `month` (0-11) of `year` (full year).
int days_in_month(int month, int year);

// Minutes east of GMT of a zone name (lower case, "wet dst" with its blank); false when the
// name is not in the table.
bool zone_offset(std::string_view lowercase_name, int& minutes_r);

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
  int year = 0;  // full year
  int month = 0; // 0-11
  int day = 0;
  int hour = 0, minute = 0, second = 0;
  int zone_minutes = 0;
  int64_t time_sent = 0;
};

// The month-first scanner shared by the From_ line and Date: headers: month, day, time, an
// optional zone word (or two words such as "met dst"), and a year, in lower-case words.
// False when no year word was found or a word is out of range.
bool scan_month_first(const std::vector<std::string_view>& words, size_t first,
                      ScannedDate& date_r);

// Splits at blanks and tabs (and line ends); empty words are left out.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace orv
