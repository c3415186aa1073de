#pragma once
// File names of the spool directory and the sequence-number arithmetic.
//
// One spelling on both sides, the one the mail reader writes (c0000012, d0000012): a name asked
// for in another case is found only by listing the whole directory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

std::string spool_control_name(std::string_view dir, int16_t n);
std::string spool_data_name(std::string_view dir, int16_t n);
std::string spool_sequence_name(std::string_view dir);

// The number after n: a signed 16-bit count, so 32767 is followed by -32768.
int16_t spool_next_sequence(int16_t n);

// n from the digits after the last 'C' or 'c' of a control file's path.
int16_t spool_sequence_from_path(std::string_view path);

// True for a control-file name as a scan accepts it: 'C' or 'c', then a decimal number
// (optionally negative), nothing else. Other names beginning with C are not queue entries.
bool spool_is_control_name(std::string_view name);

// The reader's spool directory: SPOOL when set, else ORV (one trailing separator removed)
// followed by "\spool", else `fallback`. Empty when none of them gives one.
std::string spool_directory_from_environment(std::string_view fallback);

// Where the writer builds a control file before renaming it into place: a name no scan
// takes for a control file, so a half-written one is never seen.
std::string spool_control_temp_name(std::string_view dir, int16_t n);

}  // namespace orv
