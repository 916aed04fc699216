# The text glyphs: the VGA 8x16 console font of code page 437, turned into a C++ table at build time.
set(DOVRIN_GLYPH_FONT "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
    "Gzipped PSF1 8x16 font in code page 437 order (Debian's console-data)")
if(NOT EXISTS "${DOVRIN_GLYPH_FONT}")
  message(FATAL_ERROR "Glyph font ${DOVRIN_GLYPH_FONT} not found: install console-data (scripts/setup.sh)")
endif()
find_program(DOVRIN_GZIP gzip REQUIRED)

set(DOVRIN_GLYPH_DIR "${CMAKE_BINARY_DIR}/generated/glyphs")
set(DOVRIN_GLYPH_PSF "${DOVRIN_GLYPH_DIR}/default8x16.psf")
set(DOVRIN_GLYPH_SOURCE "${DOVRIN_GLYPH_DIR}/text_glyphs.cpp")
set(DOVRIN_GLYPH_SCRIPT "${CMAKE_SOURCE_DIR}/tools/glyphs/make_glyphs.cmake")

add_custom_command(
  OUTPUT "${DOVRIN_GLYPH_SOURCE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${DOVRIN_GLYPH_DIR}"
  COMMAND ${CMAKE_COMMAND} -DGZIP=${DOVRIN_GZIP} -DFONT=${DOVRIN_GLYPH_FONT} -DPSF=${DOVRIN_GLYPH_PSF}
          -DOUTPUT=${DOVRIN_GLYPH_SOURCE} -P "${DOVRIN_GLYPH_SCRIPT}"
  DEPENDS "${DOVRIN_GLYPH_FONT}" "${DOVRIN_GLYPH_SCRIPT}"
  COMMENT "Generating the text glyph table"
  VERBATIM)
target_sources(dovrin_platform PRIVATE "${DOVRIN_GLYPH_SOURCE}")
