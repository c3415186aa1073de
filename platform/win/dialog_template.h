#pragma once
// Dialog, menu and icon templates, and the program's registry of them.
//
// A program registers its templates once at start (resources::register_program("winorv") does
// it for the embedded .dlg files of resources/winorv/); DialogBox, CreateDialog, CreateWindow
// and SetMenu then find them by name. Names are matched without regard to case. Registering a
// name again replaces the template. The text format is described in TEMPLATES.md.

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/window_record.h"

namespace platform::win {

struct ControlTemplate {
  ControlKind kind = ControlKind::static_text;
  int id = -1;
  int x = 0;  // column and row in the dialog's client area
  int y = 0;
  int width = 1;
  int height = 1;
  std::string text;
  unsigned style = 0;  // style:: bits
  int limit = 0;       // edit: most characters, 0 none
};

struct DialogTemplate {
  std::string name;
  std::string caption;
  int width = 0;  // client size in cells
  int height = 0;
  std::string class_name;
  std::string font;  // face and size as written; the tty backend ignores it
  std::string icon;
  std::string menu;
  std::vector<ControlTemplate> controls;
};

struct IconTemplate {
  std::string name;
  std::string label;             // a short text the backend may show under the icon
  std::vector<std::string> art;  // rows of characters
};

struct TemplateSet {
  std::vector<DialogTemplate> dialogs;
  std::vector<Menu> menus;
  std::vector<IconTemplate> icons;
};

// Parses template text. Returns 0 on success, -1 on a syntax error with error_r set to
// "origin:line: what is wrong"; nothing is added to set_r then.
int parse_templates(std::string_view text, std::string_view origin, TemplateSet& set_r,
                    std::string& error_r);

// Parses and registers. Returns the number of templates registered, or -1 (error_r set).
int register_templates(std::string_view text, std::string_view origin,
                       std::string* error_r = nullptr);
void register_template_set(const TemplateSet& set);

const DialogTemplate* find_dialog_template(std::string_view name);
const Menu* find_menu_template(std::string_view name);
const IconTemplate* find_icon_template(std::string_view name);
// Names of the registered dialog templates, in registration order.
std::vector<std::string> dialog_template_names();
void clear_templates();

}  // namespace platform::win
