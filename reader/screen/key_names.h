#pragma once
// Names of keys for the text screens: control keys are named by ctrl(): ctrl('D'), not 4.

#include "platform/text/control_keys.h"

namespace orv {

using platform::text::ctrl;
using platform::text::escape_key;

}  // namespace orv
