#pragma once
// The whole window system in one include, for programs.

#include "platform/win/backend.h"
#include "platform/win/cell_painter.h"
#include "platform/win/dialog.h"
#include "platform/win/dialog_template.h"
#include "platform/win/file_dialog.h"
#include "platform/win/list_box.h"
#include "platform/win/menu.h"
#include "platform/win/message_box.h"
#include "platform/win/message_loop.h"
#include "platform/win/user_input.h"
#include "platform/win/win_types.h"
#include "platform/win/window.h"
#include "platform/win/window_record.h"
