# Run as a script (cmake -P): writes OUTPUT, a C++ source that defines
# std::string_view SYMBOL() in namespace tamsel holding the bytes of INPUT.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" length)
math(EXPR length "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
string(REGEX REPLACE "(('\\\\x..',){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n\n"
  "namespace tamsel {\n"
  "namespace {\n"
  "constexpr char kBytes[${length} + 1] = {\n${bytes}'\\0'};\n"
  "} // namespace\n\n"
  "std::string_view ${SYMBOL}() {\n"
  "    return std::string_view(kBytes, ${length});\n"
  "}\n\n"
  "} // namespace tamsel\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
