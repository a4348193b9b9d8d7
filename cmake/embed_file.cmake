# cmake -DIN=file -DOUT=file.cpp [-DSYMBOL=Name -DHEADER=path/name.h] -P embed_file.cmake
# Without SYMBOL: the program's song (data/embedded_song.h). With it: a constant block Name and its
# size NameSize, declared in HEADER. A missing IN gives an empty block.
set(bytes "")
set(size 0)
if(EXISTS ${IN})
  file(READ ${IN} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
endif()
if(DEFINED SYMBOL)
  file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <cstddef>\n#include \"${HEADER}\"\n\nconst unsigned char ${SYMBOL}[${size} + 1] = {\n${bytes}\n};\nconst std::size_t ${SYMBOL}Size = ${size};\n")
else()
  file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <cstddef>\n#include \"data/embedded_song.h\"\n\nalignas(4) unsigned char EmbeddedSongImage[${size} + 4] = {\n${bytes}\n};\nconst std::size_t EmbeddedSongSize = ${size};\n")
endif()
