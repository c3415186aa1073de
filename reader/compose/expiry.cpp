/*
 * Asks for the number of days until a message expires and turns the answer into a date text.
 * ask_expiry reads the answer on the screen, takes its leading number and lets only 1 to 56
 * through to days_ahead, which does the calendar arithmetic from the local date.
 */
#include "reader/compose/expiry.h"

#include <cctype>
#include <chrono>
#include <cstdlib>

#include "reader/screen/text_screen.h"

namespace orv {

namespace {

constexpr const char* weekday_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The leading decimal number of the answer (blanks before it skipped); false when none.
bool leading_number(const std::string& answer, long& number_r) {
  const char* start = answer.c_str();
  while (*start == ' ' || *start == '\t') ++start;
  if (!std::isdigit(static_cast<unsigned char>(*start)) && *start != '-' && *start != '+')
    return false;
  char* end = nullptr;
  // A lone "-" gets past the test above, but strtol then consumes nothing and end stays at start.
  // Text after the digits is ignored, so "12 days" gives 12.
  number_r = std::strtol(start, &end, 10);
  return end != start;
}

}  // namespace

std::string days_ahead(int days, const std::tm& today) {
  using namespace std::chrono;
  // tm counts years from 1900 and months from 0, hence the two corrections.
  year_month_day date{year{today.tm_year + 1900}, month{unsigned(today.tm_mon + 1)},
                      day{unsigned(today.tm_mday)}};
  // Adding to a day count carries over month and year ends: 20 Feb 2026 plus 14 gives Fri, 6 Mar
  // 2026.
  sys_days then = sys_days(date) + std::chrono::days{days};
  year_month_day later(then);
  unsigned weekday_index = weekday(then).c_encoding();
  return std::string(weekday_names[weekday_index]) + ", " + std::to_string(unsigned(later.day())) +
         " " + month_names[unsigned(later.month()) - 1] + " " + std::to_string(int(later.year()));
}

std::string days_ahead(int days) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return days_ahead(days, local);
}

int ask_expiry(TextScreen& screen, std::string& out_r) {
  static constexpr std::string_view question =
      "How many days in the future should this message expire? ";
  // Emptied first, so an aborted or refused answer leaves no earlier date behind.
  out_r.clear();
  screen.put_line(screen.lines - 2, 0, question);
  screen.clear_to_eol();
  std::string answer;
  int status = screen.line_input(answer, screen.lines - 2, int(question.size()), false, false);
  if (status != 0) return status;
  long days = 0;
  if (!leading_number(answer, days) || days <= 0) {
    screen.put_centred(screen.lines - 1, "That doesn't make sense!");
  } else if (days > longest_expiry_days) {
    screen.put_centred(screen.lines - 1, "Expiration date must be within eight weeks of today.");
  } else {
    out_r = days_ahead(int(days));
  }
  return 0;
}

}  // namespace orv
