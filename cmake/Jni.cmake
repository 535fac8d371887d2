# Helpers for the JNI libraries: every library links its computation core statically and
# exports only the JNIEXPORT functions; an unresolved routine fails the link, not the user's call.
function(hyd_jni_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} hyd_jni_headers)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${HYD_LIB_DIR})
endfunction()

set(HYD_LIB_DIR ${CMAKE_BINARY_DIR}/lib)
