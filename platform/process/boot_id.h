#pragma once
// The identity of the running system since its start (Linux: the kernel's boot id). A record
// written after it without an fsync is sure to be on disk as long as the system has not started
// again since. Empty when unknown.

#include <string>

namespace platform {

std::string boot_id();

}  // namespace platform
