# Turns a gzip-compressed PSF console font into a C++ source holding its bytes.
# Called at build time with -DFONT=<file.psf.gz> -DOUT=<file.cpp>.
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
set(raw ${OUT}.psf)
execute_process(COMMAND gzip -dc ${FONT} OUTPUT_FILE ${raw} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot decompress the console font ${FONT}")
endif()
file(READ ${raw} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Generated from ${FONT}: do not edit.\n#include <cstddef>\n#include <cstdint>\n"
  "extern const std::uint8_t console_font_psf[] = {${bytes}};\n"
  "extern const std::size_t console_font_psf_size = sizeof(console_font_psf);\n")
