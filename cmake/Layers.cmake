# larkpost_layer(<target> <layer>) makes the headers of src/<layer> visible to <target> and to
# every target that links it, included as "<layer>/<folder>/<file>.h".
#
# Each layer has an include root of its own in the build tree that holds nothing but a link to
# src/<layer>, so a target sees a layer only when it, or something it links, belongs to it. A
# core file that includes a glue header, or GTK, therefore fails to compile: core targets have
# neither the glue layer's root nor GTK's include flags.
function(larkpost_layer target layer)
  set(root "${PROJECT_BINARY_DIR}/layers/${layer}")
  if(NOT EXISTS "${root}/${layer}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${layer}" "${root}/${layer}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
