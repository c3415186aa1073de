/*
 * Builds the spool file names from a directory, a letter and a signed 16-bit number, and takes the
 * number back out of a control file's path. The number ties the files of one message together; the
 * letter tells them apart. spool_is_control_name() has to accept what spool_control_name() builds,
 * negative numbers included.
 */
#include "common/spool_names.h"

#include <cstdio>
#include <cstdlib>

namespace orv {

namespace {

std::string spool_file_name(std::string_view dir, char letter, int16_t n) {
  char name[16];
  // The sign counts toward the seven places: 12 gives c0000012 and -32768 gives c-032768.
  std::snprintf(name, sizeof name, "%c%07d", letter, static_cast<int>(n));
  std::string path(dir);
  path += '/';
  path += name;
  return path;
}

}  // namespace

std::string spool_control_name(std::string_view dir, int16_t n) {
  return spool_file_name(dir, 'c', n);
}

std::string spool_data_name(std::string_view dir, int16_t n) {
  return spool_file_name(dir, 'd', n);
}

std::string spool_sequence_name(std::string_view dir) { return std::string(dir) + "//sequence"; }

int16_t spool_next_sequence(int16_t n) {
  // n + 1 is an int and would not wrap by itself, so the step past the maximum is spelled out.
  return n == INT16_MAX ? INT16_MIN : static_cast<int16_t>(n + 1);
}

int16_t spool_sequence_from_path(std::string_view path) {
  size_t at = path.find_last_of("Cc");
  if (at == std::string_view::npos) return 0;
  std::string digits(path.substr(at + 1));
  return static_cast<int16_t>(std::atoi(digits.c_str()));
}

bool spool_is_control_name(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'C' && name[0] != 'c')) return false;
  size_t i = 1;
  if (name[i] == '-') ++i;
  if (i == name.size()) return false;
  for (; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

std::string spool_directory_from_environment(std::string_view fallback) {
  // A SPOOL that is set but empty still wins, so the result can be empty.
  if (const char* spool = std::getenv("SPOOL"); spool != nullptr) return spool;
  if (const char* orv = std::getenv("ORV"); orv != nullptr) {
    std::string dir(orv);
    if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir + "\\spool";
  }
  return std::string(fallback);
}

std::string spool_control_temp_name(std::string_view dir, int16_t n) {
  return spool_file_name(dir, 'w', n) + ".tmp";
}

}  // namespace orv
