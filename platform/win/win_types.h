#pragma once
// Handles, the message record and the numbers the programs use with the window system.
// The values follow the original window system where programs see them (control ids 1 and 2,
// IDYES 6, MB_YESNO 4, ...), so that numbers written in the programs' descriptions keep working.

#include <cstdint>

namespace platform::win {

// A window (frame, dialog or control). Small ids, 0 for none, never reused within a run.
using HWND = int;
// A menu: a frame window's menu bar or its system menu.
using HMENU = int;
using UINT = unsigned;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;  // lparam: the create parameter
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;  // wparam: SIZE_*; lparam: make_lparam(columns, rows)
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;  // wparam: 1 enabled, 0 disabled
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;        // wparam: the exit code
constexpr UINT WM_SHOWWINDOW = 0x0018;  // wparam: 1 shown, 0 hidden
constexpr UINT WM_KEYDOWN = 0x0100;     // wparam: VK_* (or the upper-case letter / digit);
                                        // lparam: KEY_* modifier bits | character << 8
constexpr UINT WM_CHAR = 0x0102;        // wparam: the character (0..255); lparam: KEY_* bits
constexpr UINT WM_INITDIALOG = 0x0110;  // lparam: the init parameter of DialogBox/CreateDialog
constexpr UINT WM_COMMAND = 0x0111;     // wparam: make_wparam(id, notification); lparam: control
constexpr UINT WM_SYSCOMMAND = 0x0112;  // wparam: SC_* or a program's system-menu item id
constexpr UINT WM_TIMER = 0x0113;       // wparam: timer id
constexpr UINT WM_USER = 0x0400;        // programs' own messages start here
// Sent to a list's owner for a character typed in the list. wparam: make_wparam(character,
// control id); lparam: the list.
constexpr UINT WM_CHARTOITEM = 0x002F;
// Posted to every top-level window when the screen was resized. lparam: make_lparam(columns,
// rows).
constexpr UINT WM_DISPLAYCHANGE = 0x007E;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;

// Notifications in the high half of a WM_COMMAND wparam.
constexpr int BN_CLICKED = 0;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int EN_CHANGE = 0x0300;

// Standard control and result ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// System commands.
constexpr int SC_SIZE = 0xF000;
constexpr int SC_MOVE = 0xF010;
constexpr int SC_MINIMIZE = 0xF020;
constexpr int SC_MAXIMIZE = 0xF030;
constexpr int SC_CLOSE = 0xF060;
constexpr int SC_RESTORE = 0xF120;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Window styles (frame windows).
constexpr unsigned WS_VISIBLE = 0x10000000;
constexpr unsigned WS_DISABLED = 0x08000000;
constexpr unsigned WS_MINIMIZE = 0x20000000;
constexpr unsigned WS_CAPTION = 0x00C00000;
constexpr unsigned WS_BORDER = 0x00800000;
constexpr unsigned WS_SYSMENU = 0x00080000;
constexpr unsigned WS_THICKFRAME = 0x00040000;
constexpr unsigned WS_MINIMIZEBOX = 0x00020000;
constexpr unsigned WS_MAXIMIZEBOX = 0x00010000;
constexpr unsigned WS_OVERLAPPEDWINDOW =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr int CW_USEDEFAULT = -32768;

// Menu item flags for InsertMenu / AppendMenu.
constexpr unsigned MF_STRING = 0x0000;
constexpr unsigned MF_BYCOMMAND = 0x0000;
constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_CHECKED = 0x0008;
constexpr unsigned MF_BYPOSITION = 0x0400;
constexpr unsigned MF_SEPARATOR = 0x0800;

// Message box flags.
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x0002;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_RETRYCANCEL = 0x0005;
constexpr unsigned MB_ICONHAND = 0x0010;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONASTERISK = 0x0040;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_DEFBUTTON1 = 0x0000;
constexpr unsigned MB_DEFBUTTON2 = 0x0100;
constexpr unsigned MB_DEFBUTTON3 = 0x0200;
constexpr unsigned MB_APPLMODAL = 0x0000;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_TASKMODAL = 0x2000;

// Virtual keys (WM_KEYDOWN wparam). Letters and digits use their upper-case character.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // Page Up
constexpr int VK_NEXT = 0x22;   // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;  // VK_F1 + n - 1 for Fn, up to F12

// Modifier bits in the low byte of a key message's lparam.
constexpr unsigned KEY_SHIFT = 0x01;
constexpr unsigned KEY_CONTROL = 0x02;
constexpr unsigned KEY_ALT = 0x04;

constexpr WPARAM make_wparam(int low, int high) {
  return (static_cast<WPARAM>(static_cast<std::uint16_t>(low))) |
         (static_cast<WPARAM>(static_cast<std::uint16_t>(high)) << 16);
}
constexpr LPARAM make_lparam(int low, int high) {
  return static_cast<LPARAM>(make_wparam(low, high));
}
constexpr int low_word(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr int high_word(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
// The control id of a WM_COMMAND (ids above 32767 do not occur in templates).
constexpr int command_id(WPARAM wparam) { return low_word(wparam); }
constexpr int command_notification(WPARAM wparam) { return high_word(wparam); }

}  // namespace platform::win
