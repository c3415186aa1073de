#pragma once
// The window side of the meter: a modeless METERBOX dialog owned by the program's main window,
// its caption the meter's title, static 303 the "%d%%" text, and the bar painted red for the
// part done and green for the rest. Both programs register a METERBOX template.

#include <memory>

#include "common/meter.h"
#include "platform/win/win_types.h"

namespace orv {

std::unique_ptr<MeterWindow> make_meter_box(platform::win::HWND owner);

}  // namespace orv
