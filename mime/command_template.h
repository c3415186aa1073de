#pragma once
// Expanding a mailcap command template into a /bin/sh command line.
//
// Codes: "%%" a single "%"; "%s" the file name; "%t" the engine's content type; "%{name}" the
// content-type parameter of that name (looked up in lower case), or an empty word when there is
// none. Every
// substituted value is quoted for the shell so that it stays one word whatever it holds: a
// message controls its parameters. Ill-formed "%{" references and unknown codes are reported
// on the standard error stream and give nothing. File names are given as the programs build
// them and substituted as native paths.

#include <optional>
#include <string>
#include <string_view>

namespace mime {

struct Tarvo;

struct ExpandedCommand {
  std::string line;
  int file_count = 0;  // "%s" replaced by the (data) file
};

ExpandedCommand expand_command(std::string_view templ, std::optional<std::string_view> file_name,
                               Tarvo& engine);

// For an output filter: the first "%s" is the raw file, every later one the data file; only
// the later ones are counted.
ExpandedCommand expand_filter_command(std::string_view templ, std::string_view raw_file,
                                      std::string_view data_file, Tarvo& engine);

}  // namespace mime
