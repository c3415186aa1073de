#pragma once
// One queued outgoing message, as the spooler reads it from its control file.

#include <cstdint>
#include <optional>
#include <string>

namespace orv {

struct SpoolEntry {
  int16_t sequence = 0;                        // n of the C%07d / D%07d file names
  int32_t queued_time = 0;                     // the T value; only differences mean anything
  std::string sender;                          // F
  std::string relay;                           // A
  std::string first_recipient;                 // the first R
  std::optional<std::string> more_recipients;  // the last R when there are several
  int attempts = 0;                            // N: tries that failed for a passing reason
};

}  // namespace orv
