#pragma once
// The composer's main window, ENCODEBOX ("Encode File(s)"): the messages to the user, the
// types of the mailcap database, the gathered files, the commands Compose, Edit, Open and
// Remove, the multipart subtype, and Ok (write the body) and Cancel. Closing it ends the program
// with status 0 once the body was written, else 1.

#include <string>
#include <vector>

#include "mime/composer/compose_item.h"
#include "platform/win/win_types.h"

namespace mime {
class MailcapDatabase;
struct MailcapEntry;
}  // namespace mime

namespace mime::composer {

class EncodeBox {
 public:
  // `mailcap` must outlive the box. An empty `output` is asked for at Ok.
  EncodeBox(MailcapDatabase& mailcap, std::string output)
      : mailcap_(mailcap), output_(std::move(output)) {}

  // Creates and shows the box; 0 when the template is missing.
  platform::win::HWND create();
  platform::win::HWND hwnd() const { return box_; }
  const std::vector<ComposeItem>& items() const { return items_; }

 private:
  bool on_message(platform::win::HWND d, platform::win::UINT m, platform::win::WPARAM w);
  void init();
  void open();
  void compose();
  void edit();
  void remove();
  void write_output();
  void show_subtype_help(int id);

  // The selected type and its entry; null (with the refusal shown) when there is none.
  MailcapEntry* chosen_entry(bool empty_first, std::string& type_r);
  // The file dialog of Open for `entry`'s type; appends the chosen file.
  void open_with_dialog(const MailcapEntry& entry, const std::string& type);
  void add_item(std::string file, std::string type);
  void refill_file_list();
  // The item whose file name is the selected line of "Filename(s)"; null when there is none
  // (with the refusal shown). `no_items` is the refusal when the list is empty.
  ComposeItem* selected_item(const char* nothing_selected, const char* no_items,
                             std::string& name_r);
  void message(const std::string& line);
  void clear_messages();

  MailcapDatabase& mailcap_;
  std::string output_;
  std::vector<ComposeItem> items_;
  platform::win::HWND box_ = 0;
  bool written_ = false;
};

}  // namespace mime::composer
