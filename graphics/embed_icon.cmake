# Writes the bytes of the file IN as a C++ array into OUT (cmake -DIN=... -DOUT=... -P this).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${IN}: the application's icon as a PNG file.
#include <cstddef>
namespace graph::icon {
extern const unsigned char kPng[];
extern const std::size_t kPngSize;
const unsigned char kPng[] = {
${bytes}};
const std::size_t kPngSize = ${size};
}  // namespace graph::icon
")
