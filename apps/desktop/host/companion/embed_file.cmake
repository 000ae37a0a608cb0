# Writes a C++ source that holds one file's bytes: cmake -DIN=file -DOUT=source.cpp -P embed_file.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${IN} at build time.\n#include <string_view>\n\nnamespace sk::companion {\nnamespace {\nconst unsigned char kPage[${size} + 1] = {\n${bytes}0};\n}\n\nextern const std::string_view PHONE_PAGE(reinterpret_cast<const char*>(kPage), ${size});\n\n}  // namespace sk::companion\n")
