#include "platform/win/dialog_template.h"

#include <cctype>
#include <map>
#include <memory>

#include "platform/text/ascii_case.h"

namespace platform::win {

namespace {

using platform::text::ascii_lower;

struct Registry {
  // unique_ptr: lookups hand out pointers that stay valid while other names are added.
  std::map<std::string, std::unique_ptr<DialogTemplate>> dialogs;
  // Names in the spelling first registered; replacing a template leaves its entry alone.
  std::vector<std::string> dialog_order;
  std::map<std::string, std::unique_ptr<Menu>> menus;
  std::map<std::string, std::unique_ptr<IconTemplate>> icons;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

template <typename T>
void put(std::map<std::string, std::unique_ptr<T>>& map, const std::string& name, const T& value) {
  auto& slot = map[ascii_lower(name)];
  if (slot) {
    *slot = value;  // keeps the address: a dialog being created may hold it
  } else {
    slot = std::make_unique<T>(value);
  }
}

template <typename T>
const T* get(const std::map<std::string, std::unique_ptr<T>>& map, std::string_view name) {
  auto it = map.find(ascii_lower(name));
  return it == map.end() ? nullptr : it->second.get();
}

}  // namespace

void register_template_set(const TemplateSet& set) {
  auto& r = registry();
  for (const auto& d : set.dialogs) {
    if (!r.dialogs.count(ascii_lower(d.name))) r.dialog_order.push_back(d.name);
    put(r.dialogs, d.name, d);
  }
  for (const auto& m : set.menus) put(r.menus, m.name, m);
  for (const auto& i : set.icons) put(r.icons, i.name, i);
}

int register_templates(std::string_view text, std::string_view origin, std::string* error_r) {
  TemplateSet set;
  std::string error;
  // Parsed into a local set, so a syntax error leaves the registry as it was.
  if (parse_templates(text, origin, set, error) != 0) {
    if (error_r) *error_r = error;
    return -1;
  }
  register_template_set(set);
  // Counts replacements as well as new names.
  return static_cast<int>(set.dialogs.size() + set.menus.size() + set.icons.size());
}

const DialogTemplate* find_dialog_template(std::string_view name) {
  return get(registry().dialogs, name);
}
const Menu* find_menu_template(std::string_view name) { return get(registry().menus, name); }
const IconTemplate* find_icon_template(std::string_view name) {
  return get(registry().icons, name);
}

std::vector<std::string> dialog_template_names() { return registry().dialog_order; }

// Frees the templates, so pointers from the find functions must not be used afterwards.
void clear_templates() {
  auto& r = registry();
  r.dialogs.clear();
  r.dialog_order.clear();
  r.menus.clear();
  r.icons.clear();
}

}  // namespace platform::win
