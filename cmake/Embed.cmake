# larkpost_embed(<target> <symbol> <file>) links the bytes of <file> into <target>, read-only,
# as `extern "C" const unsigned char <symbol>[]` with `extern "C" const unsigned long <symbol>_size`,
# which the target's sources declare by including "embed/<symbol>.h".
# The bytes go in through the assembler's .incbin, so large files cost no compile time, and the
# target is rebuilt whenever <file> changes.
function(larkpost_embed target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed/${symbol}.S")
  set(LARKPOST_EMBED_SYMBOL "${symbol}")
  set(LARKPOST_EMBED_FILE "${file}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/embed.S.in" "${asm}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/embed.h.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/embed/${symbol}.h" @ONLY)
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
