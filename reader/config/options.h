#pragma once
// The option variables of a reader (Reader::options), their kinds, and
// the OptionTable that names the 56 options under which they are saved, in save-name order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orv {

// A path option: the value as written in orv.rc (written back when saving) and its expansion.
struct PathOption {
  std::string raw;
  std::string expanded;
};

// Sort codes shared with the sorting code; the negative code is the reverse order.
enum SortCode : int16_t {
  SORT_SENT = 1,
  SORT_RECEIVED = 2,
  SORT_FROM = 3,
  SORT_LINES = 4,
  SORT_SUBJECT = 5,
  SORT_STATUS = 6,
  SORT_MAILBOX = 7,
  SORT_THREADS = 8,  // conversations, by References and In-Reply-To
};

inline constexpr size_t weed_list_limit = 150;
inline constexpr std::string_view weed_defaults_marker = "*end-of-defaults*";
inline constexpr size_t alternative_limit = 47;  // characters kept of each alternative address

struct Options {
  std::vector<std::string> alternatives;  // in file order
  int alwaysdelete = 0;
  int alwayskeep = 1;
  int alwaysstore = 0;
  int arrow = 0;
  int ask = 1;
  int askcc = 1;
  std::string attribution;
  int autocopy = 1;  // a reply quotes the message, as mail users expect
  int bounceback = 0;
  PathOption calendar;
  int copy = 0;
  PathOption editor;
  char escape = '~';
  int forcename = 0;
  int forms = 0;  // 2 when on
  std::string fullname;
  int keepempty = 0;
  int keypad = 0;
  PathOption localsignature;
  PathOption maildir;
  int menu = 1;
  int movepage = 0;
  int names = 1;
  int noheader = 1;
  PathOption pager;
  int pointnew = 1;
  std::string prefix = "> ";
  PathOption print;
  int promptafter = 1;
  PathOption receivedmail;
  PathOption remotesignature;
  int resolve = 1;
  int savename = 1;
  PathOption sentmail;
  PathOption shell;
  int sigdashes = 1;
  int softkeys = 0;
  int sortby = -SORT_SENT;
  long timeout = 600;
  int titles = 1;
  PathOption tmpdir;
  int userlevel = 0;
  int warnings = 1;
  int weed = 1;
  std::vector<std::string> weedout;  // defaults, the marker, then the user's entries
  std::optional<std::string> printsep;
  int monochrome = 0;
  std::optional<std::string> messagesep;
  int poptime = 0;
  std::string popserver;
  std::string popsignature;  // scrambled form
  int pgpsign = 0;           // new mail is OpenPGP-signed unless "About to Send" says otherwise
  int pgpencrypt = 0;        // ... and encrypted
  std::string pgpkey;        // the sender's key (address, key id or fingerprint); empty: From:

  // Not options of their own, but set by reading the file.
  int clear_pages = 0;  // pager "builtin+"/"internal+": clear before each page
  bool receivedmail_from_file = false;
  bool sentmail_from_file = false;
};

enum class OptionKind : uint8_t {
  path,
  text,
  flag,
  number,
  long_number,
  character,
  escaped_text,
  sort_key,
  list,
};

using OptionVariable =
    std::variant<PathOption Options::*, std::string Options::*, int Options::*, long Options::*,
                 char Options::*, std::optional<std::string> Options::*,
                 std::vector<std::string> Options::*>;

struct OptionRow {
  std::string_view name;
  OptionKind kind;
  OptionVariable variable;
};

inline constexpr size_t option_table_size = 56;
using OptionTable = std::array<OptionRow, option_table_size>;

// The 56 saved options in save-name order (alternatives ... popsignature, then the OpenPGP ones).
extern const OptionTable option_table;

// The row named `name` exactly, or null.
const OptionRow* find_option_row(std::string_view name);

}  // namespace orv
