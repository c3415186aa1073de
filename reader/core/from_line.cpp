/*
 * Splits separator and forwarded-from lines into words and assigns these by position to the sender
 * and date texts of a draft. The overloads that take only a record load its texts into a draft,
 * run the draft version and store the result, so texts the parser does not set survive. A
 * separator line also sets the received date and time_sent in the record; a forwarded line changes
 * texts alone.
 */
#include "reader/core/from_line.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "reader/core/date.h"

namespace orv {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int leading_number(std::string_view s) {
  int n = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // The cap is applied at each digit, so a long run of digits cannot overflow the int.
    n = std::min(n * 10 + (c - '0'), 100000);
  }
  return n;
}

}  // namespace

bool parse_from_line(std::string_view line, MessageHeader& header, HeaderDraft& texts) {
  auto words = split_words(line);
  // From sender weekday month day time [zone] year: seven or eight words.
  if (words.size() < 7 || words.size() > 8) return false;
  std::string_view time = words[5];
  // The size test comes first because time[2] is read; 9:05 and 10:15:30 both pass.
  if (time.size() < 3 || (time[1] != ':' && time[2] != ':')) return false;
  bool with_zone = words.size() == 8;
  std::string_view year = words[with_zone ? 7 : 6];

  // time_sent comes from the lower-cased line, scanned after its third word.
  std::string low = lower(line);
  auto low_words = split_words(low);
  ScannedDate date;
  // Nothing has been written up to here, so a refused line leaves the record and the draft as they
  // were.
  if (!scan_month_first(low_words, 3, date)) return false;

  texts[HeaderField::from] = words[1];
  texts[HeaderField::dayname] = words[2];
  texts[HeaderField::month] = words[3];
  texts[HeaderField::day] = words[4];
  texts[HeaderField::time] = time;
  texts[HeaderField::time_zone] = with_zone ? words[6] : std::string_view();
  texts[HeaderField::year] = year;

  header.received_month = int16_t(month_number(words[3]));
  header.received_day = int16_t(leading_number(words[4]));
  // Counted from 1900: 1994 is kept as 94.
  header.received_year = int16_t(date.year - 1900);
  header.received_hour = int16_t(leading_number(time));
  size_t colon = time.find(':');
  header.received_minute = int16_t(leading_number(time.substr(colon + 1)));
  header.time_sent = date.time_sent;
  return true;
}

bool parse_from_line(std::string_view line, MessageHeader& header) {
  HeaderDraft texts;
  texts.load(header);
  if (!parse_from_line(line, header, texts)) return false;
  texts.store(header);
  return true;
}

void parse_forwarded_from(std::string_view line, HeaderDraft& texts) {
  auto w = split_words(line);
  // Words past the end read as empty, so a short line needs no length checks below.
  auto word = [&](size_t i) { return i < w.size() ? w[i] : std::string_view(); };
  // >From user weekday month day time year remote from machine; with a digit in the fourth
  // word: >From user weekday day month year time remote from machine.
  std::string_view user = word(1), dayname = word(2), month, day, time, year, machine;
  bool day_first = !word(3).empty() && std::isdigit(static_cast<unsigned char>(word(3)[0]));
  if (day_first) {
    day = word(3);
    month = word(4);
    year = word(5);
    time = word(6);
    machine = word(9);
  } else {
    month = word(3);
    day = word(4);
    time = word(5);
    year = word(6);
    machine = word(9);
    // In ">From joe Mon Jan 3 10:15 EST 1994 remote from hub" word 6 is EST, so the year is word 7
    // and the machine word 10.
    if (!year.empty() && std::isalpha(static_cast<unsigned char>(year[0]))) {
      year = word(7);  // a zone word stands before the year
      machine = word(10);
    }
  }
  texts[HeaderField::dayname] = dayname;
  texts[HeaderField::month] = month;
  texts[HeaderField::day] = day;
  texts[HeaderField::time] = time;
  texts[HeaderField::year] = year;
  std::string from;
  if (user.empty()) {
    from = "anonymous";
  } else if (machine.empty() || machine == user) {
    from = user;
  } else {
    // User joe on machine hub becomes hub!joe.
    from = std::string(machine) + "!" + std::string(user);
  }
  texts[HeaderField::from] = from.substr(0, 127);
}

void parse_forwarded_from(std::string_view line, MessageHeader& header) {
  HeaderDraft texts;
  texts.load(header);
  parse_forwarded_from(line, texts);
  texts.store(header);
}

}  // namespace orv
