/*
 * Turns the command line into the reader's startup flags, a folder name and a list of addresses.
 * next_option hands out one option letter per call and keeps its place in an OptionScanner;
 * parse_arguments loops over it until -1, storing each choice. The first word that is not an
 * option ends that loop, and from there on all words are addresses, even those starting with '-'.
 * The checks that combine flags and addresses come last, since they need both complete.
 */
#include "reader/core/arguments.h"

#include <cstdlib>
#include <cstring>

#include "reader/core/exitprog.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_print.h"

namespace orv {

// `next_index` is the current word and `position` the letter within it, so "-ac" takes two calls
// on one word. Position 1 means a word not yet begun; only then are the end of the arguments and
// the leading '-' tested.
int next_option(OptionScanner& s, int argc, char** argv, const char* letters) {
  s.argument.clear();
  if (s.position == 1) {
    if (s.next_index >= argc) return -1;
    const char* arg = argv[s.next_index];
    // A lone "-" ends the options but is not skipped, so it stays as the first address; "--" below
    // is skipped.
    if (arg[0] != '-' || arg[1] == '\0') return -1;
    if (std::strcmp(arg, "--") == 0) {
      ++s.next_index;
      return -1;
    }
  }
  const char* arg = argv[s.next_index];
  int letter = static_cast<unsigned char>(arg[s.position]);
  s.last_letter = letter;
  // A ':' in `letters` marks the option before it as taking an argument, so a ':' typed as an
  // option must not be looked up there.
  const char* found = letter == ':' ? nullptr : std::strchr(letters, letter);
  auto next_word = [&] {
    s.position = 1;
    ++s.next_index;
  };
  if (found == nullptr) {
    if (s.print_errors) terminal_fprintf(stderr, "%s: illegal option -- %c\n", argv[0], letter);
    // Scanning resumes at the letter after the bad one, or at the next word when none is left.
    if (arg[++s.position] == '\0') next_word();
    return '?';
  }
  if (found[1] == ':') {
    // The rest of the word is the argument when there is one: "-fbox" and "-f box" both give
    // "box". In "-fa" the 'a' is therefore the folder name, not an option.
    if (arg[s.position + 1] != '\0') {
      s.argument = arg + s.position + 1;
      next_word();
    } else if (s.next_index + 1 < argc) {
      s.argument = argv[s.next_index + 1];
      next_word();
      // The argument took a word of its own, so a second step is needed to pass it.
      ++s.next_index;
    } else {
      if (s.print_errors)
        terminal_fprintf(stderr, "%s: option requires an argument -- %c\n", argv[0], letter);
      next_word();
      return '?';
    }
    return letter;
  }
  if (arg[++s.position] == '\0') next_word();
  return letter;
}

void print_usage() {
  static const char* const lines[] = {
      "\nPossible Starting Arguments for ORV program:\n\n",
      "\targ\t\t\tMeaning\n",
      "\t -a \t\tArrow - use the arrow pointer regardless\n",
      "\t -c \t\tCheckalias - check the given aliases only\n",
      "\t -dn\t\tDebug - set debug level to 'n'\n",
      "\t -fx\t\tFolder - read folder 'x' rather than incoming mailbox\n",
      "\t -h \t\tHelp - give this list of options\n",
      "\t -k \t\tKeypad - enable HP 2622 terminal keyboard\n",
      "\t -K \t\tKeypad&softkeys - enable use of softkeys + \"-k\"\n",
      "\t -m \t\tMenu - Turn off menu, using more of the screen\n",
      "\t -sx\t\tSubject 'x' - for batchmailing\n",
      "\t -ux\t\tUser 'x' - start as user 'x' of the profile, without the login box\n",
      "\t -V \t\tEnable sendmail voyeur mode.\n",
      "\t -v \t\tPrint out ORV version information.\n",
      "\t -w \t\tSupress warning messages...\n",
      "\t -z \t\tZero - don't enter ORV if no mail is pending\n",
      "\n",
      "\n",
  };
  // Printed through "%s", so a percent sign in a line would come out as it is.
  for (const char* line : lines) terminal_printf("%s", line);
}

void print_version() {
  terminal_printf("\nOrv Version and Identification Information:\n\n");
  terminal_printf("\tOrv %s PL%d, of %s\n", version_name, 2, "May 16 1993");
  terminal_printf("\tWith TARVO support\n");
  terminal_printf("\tA personal mail reader for the Windows desktop,\n");
  terminal_printf("\tbrought to Linux over a platform layer of its own.\n");
  terminal_printf("\t----------------------------------\n");
  terminal_printf("\tConfigured %s\n", "Mon Oct 14 11:52:20 WET DST 1991");
  terminal_printf("\t----------------------------------\n");
  terminal_printf("\tFrom: and Reply-To: addresses are good: USE_EMBEDDED_ADDRESSES\n");
  terminal_printf("\tReturn addresses will not be optimized: not OPTIMIZE_RETURN\n");
  terminal_printf("\tPrefers Internet address formats: INTERNET\n");
  terminal_printf("\tNo debug options are available: not DEBUG\n");
  terminal_printf("\tCrypt function disabled: not CRYPT\n");
  terminal_printf("\tMailbox editing not included: not ALLOW_MAILBOX_EDITING\n");
  terminal_printf("\tCalendar file feature disabled: not ENABLE_CALENDAR\n");
  terminal_printf("\tAliases are expanded in addresses\n");
  // The 63 is a literal and does not follow a change of alias_slots.
  terminal_printf("\tConfigured for %d User-aliases and %d System-aliases\n", 63, 7);
  terminal_printf("\n\n");
}

// Fills reader.startup_flags, leaves the addresses joined by blanks in `address_list`, and returns
// the requested folder, empty when -f was not given. Several outcomes end the program with status
// 1 instead of returning.
std::string parse_arguments(Reader& reader, int argc, char** argv, std::string& address_list) {
  StartupFlags& f = reader.startup_flags;
  OptionScanner s;
  int letter;
  while ((letter = next_option(s, argc, argv, "?acd:f:hkKms:U:u:Vvwz")) != -1) {
    switch (letter) {
      // next_option also answers '?' for an unknown letter or a missing argument, so those print
      // the usage and end the program too.
      case '?':
      case 'h':
        print_usage();
        // There is no break here: the switch relies on end_program not returning, or the next case
        // would run as well.
        end_program(reader, 1);
      case 'a':
        ++f.arrow_cursor;
        break;
      case 'c':
        ++f.check_only;
        break;
      case 'd':
        // Text that is no number reads as 0, which counts as no debug request.
        f.debug_level = std::atoi(s.argument.c_str());
        break;
      case 'f':
        f.requested_folder = s.argument.substr(0, 255);
        break;
      case 'k':
        ++f.keypad;
        break;
      case 'K':
        ++f.keypad;
        ++f.softkeys;
        break;
      case 'm':
        f.menu_shown = 0;
        break;
      case 's':
        // Cut to 255 characters, as the folder name is.
        f.batch_subject = s.argument.substr(0, 255);
        break;
      case 'u':
      case 'U':
        f.user_override = s.argument;
        break;
      case 'V':
        ++f.voyeur;
        break;
      case 'v':
        print_version();
        end_program(reader, 1);
      case 'w':
        f.warnings = 0;
        break;
      case 'z':
        ++f.zero_exit;
        break;
    }
  }
  // A nonzero level is only reported and then reset, so later code sees 0.
  if (f.debug_level != 0) {
    terminal_printf("Warning: system created without debugging enabled - request ignored\n");
    f.debug_level = 0;
  }
  address_list.clear();
  for (int i = s.next_index; i < argc; ++i) {
    // Counts the joining blank as well: with 250 characters held, a word of 5 makes 256 and fits,
    // while one of 6 makes 257 and ends the program.
    size_t grown = address_list.size() + std::strlen(argv[i]) + (address_list.empty() ? 0 : 1);
    if (grown > 256) {
      terminal_printf("\n\rToo many addresses, or addresses too long!\n\r");
      end_program(reader, 1);
    }
    if (!address_list.empty()) address_list += ' ';
    address_list += argv[i];
    // Counts the addresses to send to; under -c they are only to be checked and do not count.
    if (!f.check_only) ++f.send_only;
  }
  // Any address given cancels -z.
  if (s.next_index < argc) f.zero_exit = 0;
  f.address_list = address_list;
  // As -c keeps addresses from raising send_only, a subject given together with -c ends here too.
  if (!f.batch_subject.empty() && f.send_only == 0) {
    terminal_printf("\n\rDon't understand specifying a subject and no-one to send to!\n\r");
    end_program(reader, 1);
  }
  return f.requested_folder;
}

}  // namespace orv
