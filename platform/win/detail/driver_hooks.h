#pragma once
// What the headless backend asks of the test driver.

namespace platform::win::detail {

// Runs one due dialog answer or step; false when there is none.
bool driver_run_one();
void driver_note_stall();

}  // namespace platform::win::detail
