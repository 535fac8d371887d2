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

# A small Java program run against the built libraries (the example client, the bridge timings):
# compiled as part of ALL into its own class folder, run by the target `run` (with JVM_ARGS, if
# given, before the main class). SOURCE and LIB may name several sources and libraries.
function(hyd_java_program name)
  cmake_parse_arguments(ARG "" "MAIN;RUN;COMMENT" "SOURCE;LIB;JVM_ARGS" ${ARGN})
  set(classes ${CMAKE_BINARY_DIR}/java-programs/${name})
  set(stamp ${classes}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 17 -Xlint:all -Werror -cp ${HYD_JAVA_CLASSES}
            -d ${classes} ${ARG_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    # The natives' stamp recompiles the program when a native declaration changes.
    DEPENDS ${ARG_SOURCE} ${HYD_JAVA_STAMP} hyd_java_natives
    COMMENT "Compiling ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${stamp})
  add_dependencies(${name} hyd_java_natives ${ARG_LIB})
  add_custom_target(${ARG_RUN}
    COMMAND ${Java_JAVA_EXECUTABLE} -Djava.library.path=${HYD_LIB_DIR} ${ARG_JVM_ARGS}
            -cp ${HYD_JAVA_CLASSES}:${classes} ${ARG_MAIN}
    COMMENT "${ARG_COMMENT}"
    USES_TERMINAL
    VERBATIM)
  add_dependencies(${ARG_RUN} ${name})
endfunction()
