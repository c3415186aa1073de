/*
 * Ties each option name to a kind and to a pointer to the Options member holding its value, so
 * that one lookup by name can reach an option in whichever Options object the caller has. The rows
 * hold no values themselves.
 */
#include "reader/config/options.h"

namespace orv {

namespace {
using K = OptionKind;
using O = Options;
}  // namespace

// Built at compile time, so other static objects may use it while they are constructed. A row's
// kind must fit the type of its member, which the compiler does not check. localsignature and
// signature share one member, so a value stored through either name is seen through both. The
// number of rows must equal option_table_size: too many fail to compile, too few leave rows with
// an empty name and a null member pointer.
constinit const OptionTable option_table = {{
    {"alternatives", K::list, &O::alternatives},
    {"alwaysdelete", K::flag, &O::alwaysdelete},
    {"alwayskeep", K::flag, &O::alwayskeep},
    {"alwaysstore", K::flag, &O::alwaysstore},
    {"arrow", K::flag, &O::arrow},
    {"ask", K::flag, &O::ask},
    {"askcc", K::flag, &O::askcc},
    {"attribution", K::text, &O::attribution},
    {"autocopy", K::flag, &O::autocopy},
    {"bounceback", K::number, &O::bounceback},
    {"calendar", K::path, &O::calendar},
    {"copy", K::flag, &O::copy},
    {"editor", K::path, &O::editor},
    {"escape", K::character, &O::escape},
    {"forcename", K::flag, &O::forcename},
    {"forms", K::flag, &O::forms},
    {"fullname", K::text, &O::fullname},
    {"keepempty", K::flag, &O::keepempty},
    {"keypad", K::flag, &O::keypad},
    {"localsignature", K::path, &O::localsignature},
    {"maildir", K::path, &O::maildir},
    {"menu", K::flag, &O::menu},
    {"movepage", K::flag, &O::movepage},
    {"names", K::flag, &O::names},
    {"noheader", K::flag, &O::noheader},
    {"pager", K::path, &O::pager},
    {"pointnew", K::flag, &O::pointnew},
    {"prefix", K::text, &O::prefix},
    {"print", K::path, &O::print},
    {"promptafter", K::flag, &O::promptafter},
    {"receivedmail", K::path, &O::receivedmail},
    {"remotesignature", K::path, &O::remotesignature},
    {"resolve", K::flag, &O::resolve},
    {"savename", K::flag, &O::savename},
    {"sentmail", K::path, &O::sentmail},
    {"shell", K::path, &O::shell},
    {"sigdashes", K::flag, &O::sigdashes},
    {"signature", K::path, &O::localsignature},
    {"softkeys", K::flag, &O::softkeys},
    {"sortby", K::sort_key, &O::sortby},
    {"timeout", K::long_number, &O::timeout},
    {"titles", K::flag, &O::titles},
    {"tmpdir", K::path, &O::tmpdir},
    {"userlevel", K::number, &O::userlevel},
    {"warnings", K::flag, &O::warnings},
    {"weed", K::flag, &O::weed},
    {"weedout", K::list, &O::weedout},
    {"printsep", K::escaped_text, &O::printsep},
    {"monochrome", K::flag, &O::monochrome},
    {"messagesep", K::escaped_text, &O::messagesep},
    {"poptime", K::number, &O::poptime},
    {"popserver", K::text, &O::popserver},
    {"popsignature", K::text, &O::popsignature},
    {"pgpsign", K::flag, &O::pgpsign},
    {"pgpencrypt", K::flag, &O::pgpencrypt},
    {"pgpkey", K::text, &O::pgpkey},
}};

// The result points into the constant table and stays valid for the whole run. The rows are not
// alphabetical throughout (printsep follows weedout), so a binary search would miss names.
const OptionRow* find_option_row(std::string_view name) {
  for (const auto& row : option_table) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace orv
