# Writes OUTPUT: the bytes of the INPUTS ('|'-separated .dlg files) of PROGRAM as C++ arrays.
string(REPLACE "|" ";" files "${INPUTS}")
set(body "")
set(list_text "")
set(n 0)
foreach(file IN LISTS files)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  get_filename_component(name ${file} NAME)
  string(APPEND body "const unsigned char file_${n}[] = {\n${bytes}0x00};\n")
  string(APPEND list_text "    {\"${name}\", std::string_view(reinterpret_cast<const char*>(file_${n}), ${size})},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUTPUT} "// Generated from resources/${PROGRAM}/*.dlg by resources/embed.cmake.
#include \"resources/embedded_data.h\"

namespace resources::detail {
namespace {
${body}}  // namespace

extern const EmbeddedProgram embedded_${ID};
const EmbeddedProgram embedded_${ID} = {\"${PROGRAM}\", {
${list_text}}};
}  // namespace resources::detail
")
